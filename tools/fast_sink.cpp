// A ranking server that costs next to nothing, for the benchmark rows of a
// whole run: it answers the version request with the program's version text
// and every other request at once with 200 and no body, discarding what it
// was sent. Each connection has its own thread, so a client that keeps one
// connection open while it opens another is served on both.
//
//   fast_sink [--port N] [--port-file FILE] [--save FILE] [--version-text TEXT]
//
// --port 0 (the default) picks a free loopback port; --port-file receives the
// port once the server listens (written to a temporary name, then renamed).
// --save appends the body of every POST to FILE and its length, as a decimal
// line, to FILE.lengths, for a client that replays them. Runs until killed.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

namespace {

std::string g_versionText = "1.0.1.1-20240731";
std::string g_save;
std::mutex g_saveLock;

bool SendAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// The value of a header in the head (lines after the request line), its name
// compared without case; empty where it is missing.
std::string Header(const std::string& head, const char* name) {
  const size_t length = std::strlen(name);
  size_t at = head.find("\r\n");
  while (at != std::string::npos && at + 2 < head.size()) {
    const size_t start = at + 2;
    const size_t end = head.find("\r\n", start);
    const std::string line = head.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (line.size() > length && line[length] == ':' && strncasecmp(line.c_str(), name, length) == 0) {
      size_t v = length + 1;
      while (v < line.size() && line[v] == ' ') ++v;
      return line.substr(v);
    }
    at = end;
  }
  return {};
}

void Serve(int fd) {
  const int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  std::string pending;
  char buffer[1 << 16];
  for (;;) {
    size_t headEnd;
    while ((headEnd = pending.find("\r\n\r\n")) == std::string::npos) {
      const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) {
        close(fd);
        return;
      }
      pending.append(buffer, static_cast<size_t>(n));
    }
    const std::string head = pending.substr(0, headEnd);
    pending.erase(0, headEnd + 4);
    const bool post = head.compare(0, 5, "POST ") == 0;
    const size_t bodyLength = std::strtoull(Header(head, "Content-Length").c_str(), nullptr, 10);
    if (!Header(head, "Expect").empty() && !SendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n")) break;
    std::string body;
    const bool keep = post && !g_save.empty();
    if (keep) body.reserve(bodyLength);
    size_t left = bodyLength;
    const size_t have = std::min(left, pending.size());
    if (keep) body.append(pending, 0, have);
    pending.erase(0, have);
    left -= have;
    while (left > 0) {
      const ssize_t n = recv(fd, buffer, std::min(left, sizeof buffer), 0);
      if (n <= 0) {
        close(fd);
        return;
      }
      if (keep) body.append(buffer, static_cast<size_t>(n));
      left -= static_cast<size_t>(n);
    }
    if (keep) {
      const std::lock_guard<std::mutex> lock(g_saveLock);
      std::ofstream(g_save, std::ios::binary | std::ios::app) << body;
      std::ofstream(g_save + ".lengths", std::ios::app) << body.size() << '\n';
    }
    const bool version = !post && head.find(" /ZoREzuzov/GetUploadVersion ") != std::string::npos;
    const std::string answer = version ? g_versionText : std::string();
    if (!SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                         std::to_string(answer.size()) + "\r\n\r\n" + answer)) {
      break;
    }
    if (strcasecmp(Header(head, "Connection").c_str(), "close") == 0) break;
  }
  close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  std::string portFile;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--port") port = std::atoi(argv[i + 1]);
    else if (option == "--port-file") portFile = argv[i + 1];
    else if (option == "--save") g_save = argv[i + 1];
    else if (option == "--version-text") g_versionText = argv[i + 1];
    else {
      std::fprintf(stderr, "fast_sink: unknown option %s\n", option.c_str());
      return 2;
    }
  }
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 128) != 0) {
    std::perror("fast_sink: cannot listen");
    return 1;
  }
  socklen_t size = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
  if (!portFile.empty()) {
    std::ofstream(portFile + ".tmp") << ntohs(address.sin_port);
    std::rename((portFile + ".tmp").c_str(), portFile.c_str());
  }
  std::printf("fast_sink listening on 127.0.0.1:%d\n", ntohs(address.sin_port));
  std::fflush(stdout);
  for (;;) {
    const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) std::thread(Serve, fd).detach();
  }
}
