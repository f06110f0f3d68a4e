/*
 * Formats a peer as text and makes network-supplied file names printable for log lines.
 */
#include "fileserver/log_text.h"

#include <arpa/inet.h>

std::string PeerText(const sockaddr_in& peer) {
  // INET_ADDRSTRLEN holds any dotted IPv4 address plus its terminator. The port is converted from
  // network to host order.
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
  return std::string(text) + ":" + std::to_string(ntohs(peer.sin_port));
}

std::string PrintableName(std::string_view name) {
  std::string out;
  // Bytes below 0x20 and DEL become '?'; bytes above 0x7F pass through.
  for (char c : name) out.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c);
  return out;
}
