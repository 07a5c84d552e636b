#pragma once
// The stand-in ranking server (tools/ranking_server.py) on a free loopback
// port, for the duration of one test, with its answers set through its
// control file and its record of requests read back as JSON.

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"

namespace TestSupport {

struct RankingServerOptions {
  std::vector<std::string> ExtraArgs;  // such as "--version-text", "x"
  std::filesystem::path TlsCert;       // TLS when set
  std::filesystem::path TlsKey;
};

class RankingServer {
 public:
  explicit RankingServer(const RankingServerOptions& options = {});
  ~RankingServer();

  int Port() const { return port_; }
  // "http://127.0.0.1:PORT" (or https with TLS), no trailing slash.
  std::string BaseUrl() const;

  // Replaces the answers: {"routes": {path: [answer, ...]}} as the server's
  // documentation describes.
  void SetControl(const nlohmann::json& control);
  // Shorthands for the two paths of the uploader.
  void SetVersionAnswer(const nlohmann::json& answer);
  void SetUploadAnswers(const nlohmann::json& answers);

  // Every request received so far, in order.
  std::vector<nlohmann::json> Requests() const;
  // Those of one path.
  std::vector<nlohmann::json> RequestsTo(const std::string& path) const;

 private:
  TempDir dir_;
  nlohmann::json control_ = nlohmann::json::object();
  std::unique_ptr<BackgroundProcess> child_;
  int port_ = 0;
  bool tls_ = false;
};

// The form fields of a recorded request, in order, decoded by the server.
std::vector<std::pair<std::string, std::string>> FormOf(const nlohmann::json& request);

// The value of a recorded request's header (first match, any letter case),
// or empty.
std::string HeaderOf(const nlohmann::json& request, const std::string& name);

// Runs openssl to make a self-signed certificate for 127.0.0.1 (usable as
// its own trust anchor) in the folder: <stem>.crt and <stem>.key.
void MakeTestCertificate(const std::filesystem::path& folder, const std::string& stem);

// The folder of the project's sources.
std::filesystem::path SourceDir();

}  // namespace TestSupport
