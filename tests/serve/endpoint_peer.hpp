// The endpoint tests' document server (endpoint_peer.py) as a child
// process, and what the tests need to ask it: escaped URL parts and a
// certificate for its TLS side.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <memory>
#include <vector>

#include "support/files.hpp"

namespace endpointtest {

// The document server; its port is known once the constructor returns.
class Peer {
 public:
  explicit Peer(const std::vector<std::string>& tls = {}) {
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      std::vector<std::string> args = {"python3", ENDPOINT_PEER};
      args.insert(args.end(), tls.begin(), tls.end());
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execvp("python3", argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    port_ = std::stoi(line);
  }
  ~Peer() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// `text` with every byte but letters and digits percent-encoded.
inline std::string escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      out += c;
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
      out += hex;
    }
  }
  return out;
}

// A self-signed certificate for 127.0.0.1, as cert.pem and key.pem in
// `dir`; false when openssl could not make it.
inline bool makeCertificate(const std::string& dir) {
  const std::string command =
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1"
      " -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " +
      dir + "/key.pem -out " + dir + "/cert.pem 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

// The document server twice, plain and with TLS on a certificate made for
// it (trusted by naming cert()), for a whole test suite.
class Peers {
 public:
  Peers() {
    if (!makeCertificate(dir_.path())) throw std::runtime_error("openssl could not make a certificate");
    plain_ = std::make_unique<Peer>();
    tls_ = std::make_unique<Peer>(std::vector<std::string>{"--cert", cert(), "--key", dir_.file("key.pem")});
  }
  std::string cert() const { return dir_.file("cert.pem"); }
  int plainPort() const { return plain_->port(); }
  int tlsPort() const { return tls_->port(); }
  std::string http(const std::string& target) const {
    return "http://127.0.0.1:" + std::to_string(plainPort()) + target;
  }
  std::string https(const std::string& target) const {
    return "https://127.0.0.1:" + std::to_string(tlsPort()) + target;
  }

 private:
  testsupport::TempDir dir_;
  std::unique_ptr<Peer> plain_, tls_;
};

}  // namespace endpointtest
