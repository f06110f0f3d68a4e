/*
 * Sends the management save of each configuration that has changes, then waits once, for at most
 * the session's answer time, until every sent message is acknowledged, and prints one outcome line
 * per message. A message counts as acknowledged when the engine's count of acknowledgements for
 * that device and message type rises above the count read just before sending. SentMessage carries
 * that earlier count from the send loop to the wait and to the report.
 */
#include "cli/save_sending.h"

#include <algorithm>
#include <vector>

#include "protocol/datagram.h"

namespace {

// One message of a save, and the answers of its type the device had given
// before it was sent.
struct SentMessage {
  const DeviceTarget* device;
  uint16_t type;
  bool sent;
  std::size_t answersBefore;
};

}  // namespace

void SendSaves(CCommandSession& session, std::span<const ManagementConfiguration> configurations) {
  CDeviceEngine& engine = session.engine();
  std::vector<SentMessage> messages;
  for (const ManagementConfiguration& configuration : configurations) {
    const DeviceTarget& device = configuration.device;
    if (!configuration.HasChanges()) continue;
    std::vector<std::size_t> before;
    for (const ManagementMessage& message : ManagementMessages(configuration)) {
      // The counts are read before SendManagementSave, so an answer to this send cannot already be
      // in them. before[i] is paired with sends[i] by position, so the sends must follow the order
      // and length of ManagementMessages.
      before.push_back(engine.Acknowledgements(device.mac, message.type));
    }
    const std::vector<ManagementSend> sends =
        SendManagementSave(engine, configuration, session.stop());
    for (std::size_t i = 0; i < sends.size(); ++i) {
      messages.push_back({&device, sends[i].type, sends[i].sent, before[i]});
    }
  }
  const auto acknowledged = [&](const SentMessage& message) {
    return engine.Acknowledgements(message.device->mac, message.type) > message.answersBefore;
  };
  session.WaitUntil(
      [&] {
        return std::all_of(messages.begin(), messages.end(), [&](const SentMessage& message) {
          // An unsent message can never be answered, so it must not hold up the wait for the
          // others.
          return !message.sent || acknowledged(message);
        });
      },
      session.AnswerTime());
  for (const SentMessage& message : messages) {
    const bool ok = message.sent && acknowledged(message);
    if (!ok) session.CountFailure();
    session.PrintResult(*message.device, std::string(MessageTypeName(message.type)) + " " +
                                             (!message.sent ? "not sent"
                                              : ok          ? "acknowledged"
                                                            : "no answer"));
  }
}
