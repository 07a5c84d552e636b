// The floor of a whole run, for the benchmark rows: one read of the match
// database, then the upload bodies that a run sent (saved by fast_sink
// --save) posted again one after another with libcurl, each on a new
// connection, with the run's content type and without an "Expect" round trip.
//
//   replay_posts DATABASE BODIES URL
//
// BODIES is the file of bodies, BODIES.lengths their lengths, one a line.
// Exits with 0 when every post was answered with 200.

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tools/read_floor.h"

namespace {

size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: replay_posts DATABASE BODIES URL\n");
    return 2;
  }
  // The database, whole, as the run reads it once.
  {
    const Tools::FloorRead database = Tools::ReadFloor(argv[1]);
    if (!database.Opened || database.Got != database.Size) return 1;
  }
  std::vector<size_t> lengths;
  {
    std::ifstream in(std::string(argv[2]) + ".lengths");
    size_t n = 0;
    while (in >> n) lengths.push_back(n);
  }
  const int fd = open(argv[2], O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) return 1;
  const size_t total = static_cast<size_t>(st.st_size);
  const char* bodies =
      total == 0 ? nullptr : static_cast<const char*>(mmap(nullptr, total, PROT_READ, MAP_PRIVATE, fd, 0));
  if (total != 0 && bodies == MAP_FAILED) return 1;

  curl_global_init(CURL_GLOBAL_DEFAULT);
  CURL* curl = curl_easy_init();
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
  headers = curl_slist_append(headers, "Expect:");
  const std::string url = std::string(argv[3]) + "/ZoREzuzov/Upload";
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Discard);
  int failed = 0;
  size_t offset = 0;
  for (const size_t length : lengths) {
    if (offset + length > total) return 1;
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(length));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, bodies + offset);
    long code = 0;
    if (curl_easy_perform(curl) != CURLE_OK || curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code) != CURLE_OK ||
        code != 200) {
      ++failed;
    }
    offset += length;
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  curl_global_cleanup();
  if (failed) std::fprintf(stderr, "replay_posts: %d of %zu posts failed\n", failed, lengths.size());
  return failed ? 1 : 0;
}
