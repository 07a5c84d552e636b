#include "support/ranking_server.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace TestSupport {
namespace {

// Changes ASCII letters only, so the result does not depend on the locale.
std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

}  // namespace

std::filesystem::path SourceDir() { return QUORVIK_SOURCE_DIR; }

RankingServer::RankingServer(const RankingServerOptions& options) {
  const auto portFile = dir_.Path() / "port";
  SetControl(nlohmann::json::object());
  ProcessOptions child;
  child.Args = {"/usr/bin/python3", (SourceDir() / "tools" / "ranking_server.py").string(),
                "--port",           "0",
                "--port-file",      portFile.string(),
                "--record",         (dir_.Path() / "requests.jsonl").string(),
                "--control",        (dir_.Path() / "control.json").string()};
  for (const auto& a : options.ExtraArgs) child.Args.push_back(a);
  if (!options.TlsCert.empty()) {
    tls_ = true;
    child.Args.insert(child.Args.end(), {"--tls-cert", options.TlsCert.string(), "--tls-key", options.TlsKey.string()});
  }
  child.Environment = {"PATH=/usr/bin:/bin", "PYTHONDONTWRITEBYTECODE=1"};
  child_ = std::make_unique<BackgroundProcess>(child, dir_.Path() / "server.log");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!std::filesystem::exists(portFile)) {
    if (std::chrono::steady_clock::now() > deadline || !child_->Running())
      throw std::runtime_error("the stand-in ranking server did not start: " + dir_.Read("server.log"));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  port_ = std::stoi(dir_.Read("port"));
}

// Members go in reverse order, so child_ kills the server before dir_ is destroyed.
RankingServer::~RankingServer() = default;

std::string RankingServer::BaseUrl() const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

// Replaces the whole setting, including routes set earlier through the two shorthands. control_
// keeps a copy for those to build on.
void RankingServer::SetControl(const nlohmann::json& control) {
  control_ = control;
  // Written whole under another name, then renamed: the server never reads
  // half a file.
  dir_.Write("control.json.tmp", control_.dump());
  std::filesystem::rename(dir_.Path() / "control.json.tmp", dir_.Path() / "control.json");
}

// Changes one route and keeps the rest, so it combines with SetUploadAnswers in either order. The
// single answer is wrapped in an array here, whereas SetUploadAnswers expects the array itself.
void RankingServer::SetVersionAnswer(const nlohmann::json& answer) {
  nlohmann::json c = control_;
  c["routes"]["/ZoREzuzov/GetUploadVersion"] = nlohmann::json::array({answer});
  SetControl(c);
}

void RankingServer::SetUploadAnswers(const nlohmann::json& answers) {
  nlohmann::json c = control_;
  c["routes"]["/ZoREzuzov/Upload"] = answers;
  SetControl(c);
}

// Reads the record afresh on each call, one JSON value per line, so a later call also sees
// requests that arrived in between.
std::vector<nlohmann::json> RankingServer::Requests() const {
  std::vector<nlohmann::json> out;
  std::istringstream lines(dir_.Read("requests.jsonl"));
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty()) out.push_back(nlohmann::json::parse(line));
  }
  return out;
}

std::vector<nlohmann::json> RankingServer::RequestsTo(const std::string& path) const {
  std::vector<nlohmann::json> out;
  for (auto& r : Requests()) {
    // The whole string must be equal; a record without a path compares as null and is passed over.
    if (r["path"] == path) out.push_back(r);
  }
  return out;
}

// Pairs rather than a map keep repeated names and the order of the fields. A request without a
// form gives an empty list.
std::vector<std::pair<std::string, std::string>> FormOf(const nlohmann::json& request) {
  std::vector<std::pair<std::string, std::string>> out;
  if (!request.contains("form")) return out;
  for (const auto& field : request["form"]) out.emplace_back(field[0].get<std::string>(), field[1].get<std::string>());
  return out;
}

// An absent header and one with an empty value both give an empty string.
std::string HeaderOf(const nlohmann::json& request, const std::string& name) {
  for (const auto& h : request["headers"]) {
    if (Lower(h[0].get<std::string>()) == Lower(name)) return h[1].get<std::string>();
  }
  return {};
}

void MakeTestCertificate(const std::filesystem::path& folder, const std::string& stem) {
  ProcessOptions o;
  o.Args = {"/usr/bin/openssl",
            "req",
            "-x509",
            "-newkey",
            "rsa:2048",
            "-nodes",
            "-keyout",
            (folder / (stem + ".key")).string(),
            "-out",
            (folder / (stem + ".crt")).string(),
            "-days",
            "2",
            "-subj",
            "/CN=127.0.0.1",
            "-addext",
            "subjectAltName=IP:127.0.0.1"};
  o.Environment = {"PATH=/usr/bin:/bin"};
  const ProcessResult r = RunProcess(o);
  if (r.ExitCode != 0) throw std::runtime_error("openssl failed: " + r.Stderr);
}

}  // namespace TestSupport
