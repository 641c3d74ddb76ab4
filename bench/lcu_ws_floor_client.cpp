// The floor of lcu_ws_event_cost_bench: the least a client of the event WebSocket can do per
// event on this machine. One thread, a blocking TLS socket (OpenSSL, verified against the League
// Client's root), the opening handshake and the three subscriptions written by hand, then each
// frame is read, decrypted and counted, and nothing more: no JSON, no snapshot. It prints "ready"
// once subscribed; a line "stats" on standard input is answered with the text frames seen.
// Usage: lcu_ws_floor_client <port> <token> <League Client root .pem>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

bool write_all(SSL* ssl, const std::string& data) {
  return SSL_write(ssl, data.data(), static_cast<int>(data.size())) ==
         static_cast<int>(data.size());
}

// A masked client text frame (the mask key is zero, so the payload goes as it is).
std::string client_text_frame(const std::string& payload) {
  std::string frame;
  frame += static_cast<char>(0x81);
  frame += static_cast<char>(0x80 | payload.size());  // the subscriptions are short
  frame.append(4, '\0');
  return frame + payload;
}

std::string base64(const std::string& in) {
  std::string out(4 * ((in.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(in.data()),
                                static_cast<int>(in.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// Frames of the server (never masked) taken off the front of `buffer`; true once one is whole.
bool take_frame(std::string& buffer, std::size_t& at, bool& text) {
  const std::size_t left = buffer.size() - at;
  if (left < 2) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(buffer.data() + at);
  std::uint64_t length = p[1] & 0x7f;
  std::size_t header = 2;
  if (length == 126) {
    if (left < 4) return false;
    length = (std::uint64_t(p[2]) << 8) | p[3];
    header = 4;
  } else if (length == 127) {
    if (left < 10) return false;
    length = 0;
    for (int i = 2; i < 10; ++i) length = (length << 8) | p[i];
    header = 10;
  }
  if (left < header + length) return false;
  text = (p[0] & 0x0f) == 1;
  at += header + static_cast<std::size_t>(length);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: lcu_ws_floor_client <port> <token> <root.pem>\n";
    return 2;
  }
  const int port = std::stoi(argv[1]);
  const std::string token = argv[2];

  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
  if (SSL_CTX_load_verify_locations(ctx, argv[3], nullptr) != 1) {
    std::cerr << "floor client: cannot read the root\n";
    return 1;
  }
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    std::cerr << "floor client: cannot connect\n";
    return 1;
  }
  SSL* ssl = SSL_new(ctx);
  X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), "127.0.0.1");
  SSL_set_fd(ssl, fd);
  if (SSL_connect(ssl) != 1) {
    std::cerr << "floor client: tls handshake failed\n";
    return 1;
  }
  const std::string host = "127.0.0.1:" + std::to_string(port);
  if (!write_all(ssl, "GET / HTTP/1.1\r\nHost: " + host +
                          "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                          "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                          "Sec-WebSocket-Version: 13\r\nAuthorization: Basic " +
                          base64("riot:" + token) + "\r\n\r\n")) {
    return 1;
  }
  std::string buffer;
  std::vector<char> chunk(64 * 1024);
  for (;;) {
    const int n = SSL_read(ssl, chunk.data(), static_cast<int>(chunk.size()));
    if (n <= 0) return 1;
    buffer.append(chunk.data(), static_cast<std::size_t>(n));
    const auto end = buffer.find("\r\n\r\n");
    if (end == std::string::npos) continue;
    if (buffer.compare(0, 12, "HTTP/1.1 101") != 0) {
      std::cerr << "floor client: upgrade refused\n";
      return 1;
    }
    buffer.erase(0, end + 4);
    break;
  }
  for (const char* name : {"OnJsonApiEvent_lol-gameflow_v1_gameflow-phase",
                           "OnJsonApiEvent_lol-champ-select_v1_session",
                           "OnJsonApiEvent_lol-champ-select_v1_pickable-champion-ids"}) {
    if (!write_all(ssl, client_text_frame("[5,\"" + std::string(name) + "\"]"))) return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);

  std::uint64_t events = 0;
  std::size_t at = 0;
  std::string command;
  for (;;) {
    if (SSL_pending(ssl) == 0) {
      pollfd fds[2] = {{fd, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) return 1;
      if ((fds[1].revents & (POLLIN | POLLHUP)) != 0) {
        char c[64];
        const ssize_t n = ::read(STDIN_FILENO, c, sizeof c);
        if (n <= 0) return 0;
        command.append(c, static_cast<std::size_t>(n));
        if (command.find('\n') != std::string::npos) {
          if (command.starts_with("stats")) {
            std::printf("{\"events\":%llu}\n", static_cast<unsigned long long>(events));
            std::fflush(stdout);
          }
          command.clear();
        }
      }
      if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    }
    const int n = SSL_read(ssl, chunk.data(), static_cast<int>(chunk.size()));
    if (n <= 0) return 0;
    buffer.append(chunk.data(), static_cast<std::size_t>(n));
    bool text = false;
    while (take_frame(buffer, at, text)) {
      if (text) ++events;
    }
    buffer.erase(0, at);
    at = 0;
  }
}
