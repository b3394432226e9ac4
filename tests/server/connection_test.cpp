// Clients that are slow on purpose cannot hold the service up.
#include <atomic>
#include <chrono>
#include <thread>

#include "server_fixture.h"

using namespace qserver;
using namespace qserver::test;
using namespace std::chrono_literals;

namespace {

// Sends `bytes` one at a time with a pause between them until the service
// closes the connection or the test ends it.
class Trickler {
public:
    // The thread starts in the constructor body, when the connection and the stop flag it uses
    // already exist. A failed send means the service has closed the connection, and the thread
    // ends by itself.
    Trickler(int port, std::string start, std::string filler) : _connection(port) {
        _thread = std::thread([this, start = std::move(start), filler = std::move(filler)] {
            if (!_connection.send(start)) return;
            while (!_stop) {
                if (!_connection.send(filler)) return;
                std::this_thread::sleep_for(10ms);
            }
        });
    }
    ~Trickler() {
        _stop = true;
        // Shutting the connection down wakes a send that is still blocked; without it the join
        // could wait for good. The join itself is required, as destroying a running std::thread
        // ends the program.
        _connection.shutdown();
        _thread.join();
    }
    RawConnection &connection() { return _connection; }

private:
    RawConnection _connection;
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

class SlowClientTest : public ServerTest {};

TEST_F(SlowClientTest, EightClientsTricklingTheirHeadersDoNotHoldUpOthers) {
    std::vector<std::unique_ptr<Trickler>> slow;
    // Without a blank line the headers never end, so all eight requests stay open while the other
    // client asks.
    for (int i = 0; i < 8; ++i)
        slow.push_back(
            std::make_unique<Trickler>(server->port(), "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ", "a"));
    httplib::Client other("127.0.0.1", server->port());
    other.set_read_timeout(60s);
    for (int i = 0; i < 3; ++i) {
        const auto res = other.Get("/v1/version");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
    }
}

class DeadlineTest : public ServerTest {
protected:
    // Short limits keep the tests quick. With a single worker, one that is not freed would leave
    // expectServed without an answer.
    void adjust(ServerOptions &o) override {
        o.connection.headers = 300ms;
        o.connection.body = 300ms;
        o.connection.workers = 1;
    }
    void expectServed() {
        httplib::Client other("127.0.0.1", server->port());
        other.set_read_timeout(60s);
        const auto res = other.Get("/");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
    }
};

TEST_F(DeadlineTest, HeadersThatNeverEndAreCutOffAndTheWorkerFreed) {
    Trickler slow(server->port(), "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ", "a");
    const std::string reply = slow.connection().readUntilClosed();
    // Closing without a word and a 400 are both accepted; what matters is that the read returns at
    // all.
    EXPECT_TRUE(reply.empty() || reply.rfind("HTTP/1.1 400", 0) == 0) << reply;
    expectServed();  // by the only worker, which the trickler held
}

TEST_F(DeadlineTest, ABodyThatNeverEndsIsCutOff) {
    // At one byte per 10 ms the announced 100,000 bytes would take over 16 minutes. Data keeps
    // arriving, so a limit on silence would not trigger; the limit has to cover the body as a
    // whole.
    Trickler slow(server->port(),
                  "POST /v1/authentication/oauth2/mobile/google HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                  "Content-Type: application/json\r\nContent-Length: 100000\r\n\r\n{\"token\":\"",
                  "a");
    const std::string reply = slow.connection().readUntilClosed();
    EXPECT_EQ(reply.find("HTTP/1.1 200"), std::string::npos) << reply;
    expectServed();
}

}  // namespace
