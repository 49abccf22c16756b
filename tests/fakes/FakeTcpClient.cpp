#include "tests/fakes/FakeTcpClient.h"

namespace {

class TFakeConnection final : public platform::ITcpConnection {
public:
  TFakeConnection(FakeTcpClient &client, size_t index) : FClient(client), FIndex(index) {}
  bool Write(std::string_view bytes) override {
    FClient.Connections[FIndex].Writes.emplace_back(bytes);
    return true;
  }

private:
  FakeTcpClient &FClient;
  size_t FIndex;
};

} // namespace

std::unique_ptr<platform::ITcpConnection> FakeTcpClient::Connect(const std::string &host,
                                                                 std::uint16_t port) {
  if (Refuse)
    return nullptr;
  Connections.push_back({host, port, {}});
  return std::make_unique<TFakeConnection>(*this, Connections.size() - 1);
}
