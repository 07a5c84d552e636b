#pragma once
// Child processes for the rows measured outside this process: fresh-process
// reads, whole runs of the program, servers.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace Bench {

// This process's environment without proxy settings (the runs talk to
// loopback servers), PATH replaced by path where it is not empty.
std::vector<std::string> ChildEnvironment(const std::string& path = {});

// Starts a program in folder; standard input from /dev/null, standard output
// and error into the given files. Returns its process id, or -1.
pid_t Start(const std::vector<std::string>& args, const std::filesystem::path& folder,
            const std::vector<std::string>& env, const std::filesystem::path& out, const std::filesystem::path& err);

// Waits for the process; returns whether it exited with code 0.
bool Succeeded(pid_t pid);

// Runs a program to its end; returns its wall time in seconds, or a negative
// value when it did not exit with code 0.
double TimedRun(const std::vector<std::string>& args, const std::filesystem::path& folder,
                const std::vector<std::string>& env, const std::filesystem::path& out,
                const std::filesystem::path& err);

// A server started for a row and stopped (SIGTERM, then waited for) with it.
class Server {
 public:
  // Starts args in folder and waits up to 10 s for portFile to appear.
  Server(const std::vector<std::string>& args, const std::filesystem::path& folder, const std::vector<std::string>& env,
         const std::filesystem::path& portFile);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;
  bool Ready() const { return ready_; }

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

// The file's bytes, empty where it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);

// The median of the values (0 for none).
double Median(std::vector<double> values);

}  // namespace Bench
