/*
 * Runs other programs for the benchmark rows and reports how they ended and how long they took.
 * Start launches a child from an argument list and an environment, usually one made by
 * ChildEnvironment; Succeeded then reaps it, and TimedRun puts a clock around the two. Server
 * keeps its child running for the lifetime of the object and uses a port file as the sign that it
 * is up.
 */
#include "bench/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string_view>
#include <thread>

extern char** environ;

namespace Bench {

namespace fs = std::filesystem;

std::vector<std::string> ChildEnvironment(const std::string& path) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string_view entry(*e);
    std::string name(entry.substr(0, entry.find('=')));
    // Proxy variables occur in lower and upper case, so names are compared in lower case.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "http_proxy" || name == "https_proxy" || name == "all_proxy" || name == "no_proxy") continue;
    if (!path.empty() && name == "path") continue;
    env.emplace_back(entry);
  }
  if (!path.empty()) env.push_back("PATH=" + path);
  return env;
}

pid_t Start(const std::vector<std::string>& args, const fs::path& folder, const std::vector<std::string>& env,
            const fs::path& out, const fs::path& err) {
  std::vector<char*> argv;
  // The pointers refer to the caller's strings, which stay alive until the spawn call returns.
  // args needs at least the program's name, as argv[0] is what gets started.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // File actions run in the order added, so relative out and err paths are opened before the
  // change of folder.
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

bool Succeeded(pid_t pid) {
  int status = 0;
  // The test for a negative id comes first because waitpid takes -1 to mean any child.
  return pid >= 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double TimedRun(const std::vector<std::string>& args, const fs::path& folder, const std::vector<std::string>& env,
                const fs::path& out, const fs::path& err) {
  const auto start = std::chrono::steady_clock::now();
  const bool ok = Succeeded(Start(args, folder, env, out, err));
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return ok ? took.count() : -1;
}

Server::Server(const std::vector<std::string>& args, const fs::path& folder, const std::vector<std::string>& env,
               const fs::path& portFile) {
  // A port file left by an earlier server would end the wait below at once, with the wrong port in
  // it.
  fs::remove(portFile);
  const std::string name = portFile.stem().string();
  pid_ = Start(args, folder, env, folder / (name + ".out"), folder / (name + ".err"));
  for (int i = 0; pid_ >= 0 && i < 200 && !fs::exists(portFile); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ready_ = pid_ >= 0 && fs::exists(portFile);
}

Server::~Server() {
  // kill with -1 would signal every process this user may signal, so a failed start must stop
  // here.
  if (pid_ < 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

double Median(std::vector<double> v) {
  // Also keeps n / 2 - 1 from wrapping around at n = 0.
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace Bench
