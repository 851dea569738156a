/*
 * Tests TIdHTTP against canned replies from a loopback server, checking the body left in the
 * destination stream, the Begin/Work/End events, the exceptions raised and the requests the server
 * recorded. The fixture records every work event and swaps the static PumpEvents hook for a
 * counter. TearDown puts the saved hook back, because the hook is shared by every client and later
 * tests expect the original. Deadline tests set ConnectTimeout or ReadTimeout low and expect a
 * WSAETIMEDOUT socket error. One of them moves a fake tick clock from the pump hook, so the time a
 * stall lasts can be measured exactly.
 */
#include "platform/net/HTTPClient.h"

#include "platform/win/WinError.h"
#include "tests/support/FakeTickClock.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/Raises.h"
#include "tests/support/Watchdog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

using namespace velvane;
using velvane::test::HttpReply;
using velvane::test::LoopbackHttpServer;
using velvane::test::Watchdog;
using namespace std::chrono_literals;
using testing::HasSubstr;
using Kind = HttpReply::Kind;

namespace {

// One recorded work callback. The count holds the announced maximum for Begin, the running byte
// count for Work, and 0 for End.
struct WorkEvent {
    enum What { Begin, Work, End } what;
    TWorkMode mode;
    std::int64_t count;
};

std::string Text(TMemoryStream& stream)
{
    // Copies Size bytes from Memory into a string, so a received body can be compared with plain
    // string equality.
    return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

// Every byte value, many times over, so a lost or doubled piece shows.
std::string PatternBody(size_t size)
{
    std::string body(size, '\0');
    // The low byte steps by 7, and i / 251 adds one more every 251 bytes, so bytes 256 apart
    // differ. For example, i = 0 gives 0, i = 1 gives 7, and i = 251 gives (1757 + 1) & 0xFF =
    // 222.
    for (size_t i = 0; i < size; ++i) body[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return body;
}

// The defaults give a complete 200 OK reply carrying the body.
HttpReply Reply(std::string body, Kind kind = Kind::Whole, int status = 200, std::string reason = "OK")
{
    HttpReply reply;
    reply.body = std::move(body);
    reply.kind = kind;
    reply.status = status;
    reply.reason = std::move(reason);
    return reply;
}

// Runs the caught exception's checks, failing when f raises none or another.
template <typename E, typename F, typename Check>
void ExpectRaises(F&& f, Check&& check)
{
    // An exception of any other type is not caught here, so it leaves the test as an unexpected
    // exception instead of being checked.
    try {
        f();
        ADD_FAILURE() << "no error raised";
    } catch (const E& e) {
        check(e);
    }
}

// The socket error f raises (0 for none), which is also left in GetLastError().
DWORD SocketError(const std::function<void()>& f)
{
    // Cleared first, so the later comparison with e.LastError cannot match a value left by an
    // earlier call.
    SetLastError(0);
    try {
        f();
    } catch (const EIdSocketError& e) {
        EXPECT_EQ(GetLastError(), e.LastError);
        return e.LastError;
    }
    return 0;
}

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // PumpEvents is static, so it is saved here and restored in TearDown. Otherwise this
        // fixture's counter, or a throwing hook a test installs, would outlive the test.
        savedPump_ = TIdHTTP::PumpEvents;
        TIdHTTP::PumpEvents = [this] { ++pumps; };
        http.OnWorkBegin = [this](QObject*, TWorkMode mode, std::int64_t max) {
            events.push_back({WorkEvent::Begin, mode, max});
        };
        http.OnWork = [this](QObject*, TWorkMode mode, std::int64_t count) {
            events.push_back({WorkEvent::Work, mode, count});
        };
        http.OnWorkEnd = [this](QObject*, TWorkMode mode) { events.push_back({WorkEvent::End, mode, 0}); };
    }
    void TearDown() override { TIdHTTP::PumpEvents = savedPump_; }

    int Count(WorkEvent::What what) const
    {
        int n = 0;
        for (const auto& e : events) n += e.what == what;
        return n;
    }
    // True only if there is exactly one End and it was the last event, so no Work came after the
    // transfer closed.
    bool EndedOnce() const { return Count(WorkEvent::End) == 1 && events.back().what == WorkEvent::End; }
    // A plain Get after a failed one works: nothing was left marked busy.
    void ExpectUsableAgain()
    {
        // The hook is dropped first because the calling test may have installed one that throws.
        TIdHTTP::PumpEvents = nullptr;
        server.Serve("/ok", Reply("fine"));
        TMemoryStream again;
        http.Get(server.Url("/ok"), again);
        EXPECT_EQ(Text(again), "fine");
    }

    Watchdog watchdog{60s, "HTTP client test"};
    LoopbackHttpServer server;
    TIdHTTP http{nullptr};
    TMemoryStream dest;
    std::vector<WorkEvent> events;
    int pumps = 0;
    std::function<void()> savedPump_;
};

// --- Bodies and work events ----------------------------------------------

// Begin announces the length (0 when unknown), Work counts up to the whole,
// one End closes; a slow body shows progress on the way while events are pumped.
TEST_F(HttpClientTest, BodiesArriveWholeBetweenOneBeginAndOneEnd)
{
    // These cases cover several paths. A 600 KiB body needs several reads. A chunked body has no
    // Content-Length, so the header is empty and ContentLength is -1. An empty body makes Begin
    // announce 0. A ten-byte trickle arrives slowly.
    const struct {
        std::string body;
        Kind kind;
        std::int64_t length;  // -1: not known before the end
    } cases[] = {{PatternBody(600 * 1024), Kind::Whole, 600 * 1024},
                 {PatternBody(1000), Kind::Chunked, -1},
                 {"", Kind::Whole, 0},
                 {"0123456789", Kind::Trickle, 10}};
    for (const auto& c : cases) {
        server.Serve("/b", Reply(c.body, c.kind));
        TMemoryStream body;
        events.clear();
        http.Get(server.Url("/b"), body);

        EXPECT_TRUE(Text(body) == c.body) << c.length;
        EXPECT_EQ(http.ResponseText(), "HTTP/1.1 200 OK");
        EXPECT_EQ(http.ContentLength, c.length);
        EXPECT_EQ(http.ResponseHeader("content-length"), c.length < 0 ? "" : std::to_string(c.length));
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.front().what, WorkEvent::Begin);
        // The length is clamped at 0, so the chunked case (-1) expects Begin to announce 0.
        EXPECT_EQ(events.front().count, std::max<std::int64_t>(c.length, 0));
        EXPECT_TRUE(EndedOnce());
        std::int64_t last = 0;
        // Every event between the first and the last must be Work with a strictly rising count.
        // For the empty body there may be no such event, and last stays 0, which matches its size.
        for (size_t i = 1; i + 1 < events.size(); ++i) {
            EXPECT_EQ(events[i].what, WorkEvent::Work);
            EXPECT_GT(events[i].count, last);
            last = events[i].count;
        }
        EXPECT_EQ(last, static_cast<std::int64_t>(c.body.size()));
        for (const auto& e : events) EXPECT_EQ(e.mode, TWorkMode::wmRead);
    }
    // The pump counter is never reset, so it counts pump calls across all four cases.
    EXPECT_GT(pumps, 0);
    // events is cleared at the start of each case, so this counts only the trickle's Work events.
    EXPECT_GT(Count(WorkEvent::Work), 1); // the trickle's progress showed on the way, not only at the end
}

TEST_F(HttpClientTest, BodiesLargerThanTheLimitFailInsteadOfFillingMemory)
{
    // Both the declared length and the chunked stream exceed 4096. Each must raise and leave at
    // most 4096 bytes in the stream.
    http.MaxContentLength = 4096;
    server.Serve("/declared.jpg", Reply(PatternBody(10000)));
    server.Serve("/chunked.jpg", Reply(PatternBody(10000), Kind::Chunked));
    for (const char* path : {"/declared.jpg", "/chunked.jpg"}) {
        TMemoryStream body;
        EXPECT_THROW(http.Get(server.Url(path), body), EIdException) << path;
        EXPECT_LE(body.Size(), 4096) << path;
    }
    // With the limit raised exactly to the body's size, the chunked body passes, so a body equal
    // to the limit is accepted.
    http.MaxContentLength = 10000;
    http.Get(server.Url("/chunked.jpg"), dest);
    EXPECT_EQ(dest.Size(), 10000);
}

// --- Error replies and broken transfers ------------------------------------

TEST_F(HttpClientTest, ErrorRepliesRaiseProtocolErrorsWithTheirCodeAndKeepTheBody)
{
    const struct {
        int status;
        const char* reason;
        std::string body;
    } cases[] = {{404, "Not Found", "<html>gone</html>"}, {503, "Service Unavailable", ""}};
    for (const auto& c : cases) {
        server.Serve("/e", Reply(c.body, Kind::Whole, c.status, c.reason));
        TMemoryStream body;
        events.clear();
        ExpectRaises<EIdException>([&] { http.Get(server.Url("/e"), body); }, [&](const EIdException& base) {
            // The error must match both the base EIdProtocolReplyError and the concrete
            // EIdHTTPProtocolException. Its message is the status line.
            EXPECT_NE(dynamic_cast<const EIdProtocolReplyError*>(&base), nullptr);
            const auto* e = dynamic_cast<const EIdHTTPProtocolException*>(&base);
            ASSERT_NE(e, nullptr) << base.ClassName();
            EXPECT_STREQ(e->ClassName(), "EIdHTTPProtocolException");
            EXPECT_EQ(e->ReplyErrorCode, c.status);
            EXPECT_EQ(e->Message(), "HTTP/1.1 " + std::to_string(c.status) + " " + c.reason);
        });
        EXPECT_EQ(Text(body), c.body);
        EXPECT_EQ(http.ResponseCode(), c.status);
        // An error reply still opens with Begin; the end handler then reads the code.
        EXPECT_EQ(events.front().what, WorkEvent::Begin);
        EXPECT_TRUE(EndedOnce()); // the programs read the code in their end handler
        // After an error reply the client holds no connection.
        EXPECT_FALSE(http.Connected());
    }
}

TEST_F(HttpClientTest, ConnectionDroppedMidBodyRaisesResetAndEndsWork)
{
    // Of the 2000 bytes, 1000 arrive before the drop. The status line was already read, so
    // ResponseCode stays 200 even though the Get raises WSAECONNRESET.
    server.Serve("/half", Reply(PatternBody(2000), Kind::CutHalfway));
    EXPECT_EQ(SocketError([&] { http.Get(server.Url("/half"), dest); }), WSAECONNRESET);
    EXPECT_EQ(http.ResponseCode(), 200);
    EXPECT_EQ(dest.Size(), 1000);
    EXPECT_TRUE(EndedOnce());
    EXPECT_FALSE(http.Connected());
}

TEST_F(HttpClientTest, ErrorsFromTheDestinationOrThePumpPassThroughAndEndWork)
{
    class FullDisk : public TMemoryStream {
    public:
        // A Write that takes 0 bytes makes the client raise EWriteError, and the work still ends
        // once.
        std::int64_t Write(const void*, std::int64_t) override { return 0; }
    } full;
    server.Serve("/pic.jpg", Reply(PatternBody(5000)));
    ExpectRaises<EWriteError>([&] { http.Get(server.Url("/pic.jpg"), full); },
                              [](const EWriteError& e) { EXPECT_STREQ(e.ClassName(), "EWriteError"); });
    EXPECT_TRUE(EndedOnce());

    events.clear();
    server.Serve("/slow", Reply(std::string(200, 'x'), Kind::Trickle));
    // Throws as soon as any event is recorded, which means after Begin. The exception must come
    // out of Get unchanged, and the client must still be usable afterwards.
    TIdHTTP::PumpEvents = [this] {
        if (!events.empty()) throw EInvalidOperation("from a handler");
    };
    EXPECT_THROW(http.Get(server.Url("/slow"), dest), EInvalidOperation);
    EXPECT_TRUE(EndedOnce());
    ExpectUsableAgain();
}

TEST_F(HttpClientTest, SecondGetFromInsideARunningOneIsRefused)
{
    server.Serve("/slow", Reply("0123456789", Kind::Trickle));
    std::string inner;
    // Tries the nested Get only on the first Work event; after that, inner is no longer empty. The
    // nested call must fail with the plain base class and send nothing, so the server sees one
    // request while the outer body arrives whole.
    http.OnWork = [&](QObject*, TWorkMode, std::int64_t) {
        if (!inner.empty()) return;
        TMemoryStream other;
        try {
            http.Get(server.Url("/slow"), other);
            inner = "no error";
        } catch (const EIdException& e) {
            inner = e.ClassName();
        }
    };

    http.Get(server.Url("/slow"), dest);

    EXPECT_EQ(inner, "EIdException");
    EXPECT_EQ(Text(dest), "0123456789");
    EXPECT_EQ(server.Requests().size(), 1u);
}

// --- Deadlines ------------------------------------------------------------------
// Each stall below lasts the server's RunCap (a minute) unless the client gives
// up: a time-out error shows that the client's own deadline ended it.

TEST_F(HttpClientTest, EveryClientHasDeadlinesOfItsOwn)
{
    const TIdHTTP fresh{nullptr};
    // Each fresh client starts with these values in milliseconds, matching the 300 ms used by the
    // stall tests below.
    EXPECT_EQ(fresh.ConnectTimeout, 15000);
    EXPECT_EQ(fresh.ReadTimeout, 30000);
}

TEST_F(HttpClientTest, StallAtConnectEndsAtTheConnectTimeout)
{
    const test::UnansweredPort port;
    http.ConnectTimeout = 300;
    http.ReadTimeout = 0;
    // The first Connect goes to the proxy at the unanswered port. The proxy is then cleared, so
    // the Get connects directly to the same port. Both attempts must time out.
    http.Request.ProxyServer = "127.0.0.1";
    http.Request.ProxyPort = port.Port();

    EXPECT_EQ(SocketError([&] { http.Connect(); }), WSAETIMEDOUT);
    http.Request.ProxyServer.clear();
    EXPECT_EQ(SocketError([&] { http.Get("http://127.0.0.1:" + std::to_string(port.Port()) + "/x", dest); }),
              WSAETIMEDOUT);
    // No connection was ever made, so no work event fired.
    EXPECT_TRUE(events.empty());
}

TEST_F(HttpClientTest, StalledTlsHandshakeEndsAtTheConnectTimeout)
{
    // The server takes the connection and never answers the client's hello.
    server.Serve("/pic.jpg", Reply("not reached"));
    http.ConnectTimeout = 300;
    http.ReadTimeout = 0;
    int connectedEvents = 0;
    // A timeout during the handshake must fire no OnConnected event and leave ResponseCode at -1,
    // meaning no reply was read.
    http.OnConnected = [&](QObject*) { ++connectedEvents; };

    EXPECT_EQ(SocketError([&] { http.Get("https://127.0.0.1:" + std::to_string(server.Port()) + "/pic.jpg", dest); }),
              WSAETIMEDOUT);
    EXPECT_EQ(connectedEvents, 0);
    EXPECT_EQ(http.ResponseCode(), -1);
}

TEST_F(HttpClientTest, StallInTheHeadersOrTheBodyOrATrickleEndsAtTheReadTimeout)
{
    server.Serve("/head", Reply("never sent", Kind::StallInHead));
    server.Serve("/body", Reply("0123456789", Kind::Stall));
    // A byte every 50 ms never leaves the connection idle for 300 ms, but it
    // brings far less than TrickleBytes in that time.
    server.Serve("/slow", Reply(std::string(200, 'x'), Kind::Trickle));
    http.ReadTimeout = 300;
    // The head stall stops before the headers end, so no Begin fires. The body stall delivers five
    // bytes and then stops. The trickle keeps sending too slowly, so only part of it arrives.
    const struct {
        const char *path, *text;  // what arrived; null: some, never all
        bool begun;
    } stalls[] = {{"/head", "", false}, {"/body", "01234", true}, {"/slow", nullptr, true}};
    for (const auto& stall : stalls) {
        TMemoryStream body;
        events.clear();
        EXPECT_EQ(SocketError([&] { http.Get(server.Url(stall.path), body); }), WSAETIMEDOUT) << stall.path;
        // Every case expects the status 200 to have been read before the stall.
        EXPECT_EQ(http.ResponseCode(), 200) << stall.path;
        if (stall.text) {
            EXPECT_EQ(Text(body), stall.text) << stall.path;
        } else {
            EXPECT_TRUE(body.Size() > 0 && body.Size() < 200) << body.Size();
        }
        // End is required only where Begin fired, that is, where the body had begun.
        EXPECT_TRUE(!stall.begun || EndedOnce()) << stall.path;
    }
}

// On the test's clock, which moves 10 ms a round of the transfer once the
// body has begun: a reply that stops dead ends one ReadTimeout after its last
// byte, although its first bytes came fast enough for the trickle rule.
TEST_F(HttpClientTest, AStallEndsOneReadTimeoutAfterTheLastByte)
{
    test::FakeTickClock clock;
    server.Serve("/body", Reply(std::string(8192, 'x'), Kind::Stall));  // 4096 bytes, then nothing
    http.ReadTimeout = 300;
    // lastByte stays at its zero value until the first Work event. Until then the pump leaves the
    // clock alone, so connecting and reading the headers take no fake time.
    TTickClock::time_point lastByte{};
    http.OnWork = [&](QObject*, TWorkMode, std::int64_t) { lastByte = clock.Now(); };
    TIdHTTP::PumpEvents = [&] {
        if (lastByte != TTickClock::time_point{}) clock.Advance(std::chrono::milliseconds(10));
    };
    TMemoryStream body;
    EXPECT_EQ(SocketError([&] { http.Get(server.Url("/body"), body); }), WSAETIMEDOUT);
    EXPECT_EQ(body.Size(), 4096);
    // When the last bytes came just as a trickle window began, that window's
    // end, a whole ReadTimeout with nothing in it, comes one round earlier.
    const auto stalled = clock.Now() - lastByte;
    EXPECT_GE(stalled, std::chrono::milliseconds(300));
    // The stall must be at least ReadTimeout and at most one 10 ms round longer, because the clock
    // moves only in whole rounds.
    EXPECT_LE(stalled, std::chrono::milliseconds(310));
}

// --- Cancel --------------------------------------------------------------------
// The trickle's 200 bytes would take ten seconds.

TEST_F(HttpClientTest, DisconnectFromWorkEventCancelsSlowBody)
{
    server.Serve("/slow", Reply(std::string(200, 'x'), Kind::Trickle));
    // Replacing OnWork drops the fixture's recorder, so the event is pushed here. Disconnect runs
    // once 3 bytes have arrived, and the Connected check keeps it from running again.
    http.OnWork = [this](QObject*, TWorkMode, std::int64_t count) {
        events.push_back({WorkEvent::Work, TWorkMode::wmRead, count});
        if (count >= 3 && http.Connected()) http.Disconnect();
    };

    ExpectRaises<EIdConnClosedGracefully>([&] { http.Get(server.Url("/slow"), dest); },
                                          [](const EIdConnClosedGracefully& e) {
                                              EXPECT_STREQ(e.ClassName(), "EIdConnClosedGracefully");
                                              // A cancel raises EIdConnClosedGracefully with this
                                              // fixed message.
                                              EXPECT_EQ(e.Message(), "A conexão foi encerrada.");
                                          });
    // Between 3 and 199 bytes must have arrived: the cancel came after the third byte and before
    // the trickle ended.
    EXPECT_LT(dest.Size(), 200);
    EXPECT_GE(dest.Size(), 3);
    EXPECT_TRUE(EndedOnce());
    EXPECT_FALSE(http.Connected());
}

TEST_F(HttpClientTest, DisconnectBeforeAnyReplyCancelsWithoutWorkEvents)
{
    server.Serve("/silent", Reply("", Kind::Silent));
    int calls = 0;
    TIdHTTP::PumpEvents = [&] {
        // The server never replies, so the third pump call cancels. A count of exactly 3 shows the
        // pump is not called again after the cancel.
        if (++calls == 3) http.Disconnect();
    };

    EXPECT_THROW(http.Get(server.Url("/silent"), dest), EIdConnClosedGracefully);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(http.ResponseCode(), -1);
    EXPECT_TRUE(events.empty());
}

// --- Redirects -------------------------------------------------------------------

TEST_F(HttpClientTest, RedirectsAreFollowedWhenAskedUpToTheMaximum)
{
    server.Redirect("/old.jpg", "/new.jpg");
    server.Serve("/new.jpg", Reply("new picture"));
    http.HandleRedirects = true;

    http.Get(server.Url("/old.jpg"), dest);

    EXPECT_EQ(Text(dest), "new picture");
    EXPECT_EQ(http.ResponseCode(), 200);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].target, "/new.jpg");
    EXPECT_EQ(Count(WorkEvent::Begin), 1);
    // Only one Begin is recorded, and it announces 11, the length of "new picture". The redirect
    // reply itself produces no work events.
    EXPECT_EQ(events.front().count, 11);
    EXPECT_TRUE(EndedOnce());

    server.Redirect("/loop", "/loop");
    http.RedirectMaximum = 3;
    // With RedirectMaximum 3, the loop gets the first request plus 3 followed ones, 4 in all, and
    // then raises with the loop's 302.
    ExpectRaises<EIdHTTPProtocolException>([&] { http.Get(server.Url("/loop"), dest); },
                                           [](const EIdHTTPProtocolException& e) { EXPECT_EQ(e.ReplyErrorCode, 302); });
    // The 2 counts the requests from the first part of this test.
    EXPECT_EQ(server.Requests().size(), 2u + 4u);
}

TEST_F(HttpClientTest, RedirectNotFollowedIsAProtocolError)
{
    server.Redirect("/old.jpg", "/new.jpg");
    http.HandleRedirects = false;

    ExpectRaises<EIdHTTPProtocolException>([&] { http.Get(server.Url("/old.jpg"), dest); },
                                           [](const EIdHTTPProtocolException& e) { EXPECT_EQ(e.ReplyErrorCode, 302); });
    // The 302 stays readable: its code and its Location header remain available after the raise.
    EXPECT_EQ(http.ResponseCode(), 302);
    EXPECT_EQ(http.ResponseHeader("Location"), "/new.jpg");
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(HttpClientTest, RedirectWithoutTargetIsAProtocolError)
{
    // /missing has no Location header, /empty has an empty one, and /unchanged is a 304 with the
    // empty one. Each must raise with a 3xx code equal to ResponseCode and leave the client
    // disconnected.
    HttpReply nowhere = Reply("moved", Kind::Whole, 302);
    server.Serve("/missing", nowhere);
    nowhere.headers = {"Location: "};
    server.Serve("/empty", nowhere);
    nowhere.status = 304;
    server.Serve("/unchanged", nowhere);
    http.HandleRedirects = true;
    for (const char* path : {"/missing", "/empty", "/unchanged"}) {
        ExpectRaises<EIdHTTPProtocolException>([&] { http.Get(server.Url(path), dest); },
                                               [&](const EIdHTTPProtocolException& e) {
                                                   EXPECT_EQ(e.ReplyErrorCode, http.ResponseCode()) << path;
                                                   EXPECT_EQ(e.ReplyErrorCode / 100, 3) << path;
                                               });
        EXPECT_FALSE(http.Connected()) << path;
    }
}

// --- Malformed replies ----------------------------------------------------------

TEST_F(HttpClientTest, BrokenRepliesAreProtocolErrorsThatSayWhatWasWrong)
{
    // Raw replies are sent byte for byte, so malformed messages reach the client unchanged.
    const auto raw = [](std::string bytes) { return Reply(std::move(bytes), Kind::Raw); };
    server.Serve("/chunk", raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                               "FFFFFFFFFFFFFFFFFFFF\r\nabc\r\n0\r\n\r\n"));
    server.Serve("/sign", raw("HTTP/1.1 -02 OK\r\nContent-Length: 2\r\n\r\nok"));
    std::string manyLines = "HTTP/1.1 200 OK\r\n";
    // Each filler line is 10 + 40 + 2 = 52 bytes, so 2000 of them make 104000 bytes of header,
    // above the 65536 bound. /line reaches the bound with a single 200000-byte line.
    for (int i = 0; i < 2000; ++i) manyLines += "X-Filler: " + std::string(40, 'f') + "\r\n";
    server.Serve("/lines", raw(manyLines + "Content-Length: 2\r\n\r\nok"));
    server.Serve("/line", raw("HTTP/1.1 200 OK\r\nX-Big: " + std::string(200000, 'b') + "\r\n\r\n"));
    server.Serve("/interim", Reply("", Kind::EndlessInterim));
    // The message of the protocol error; a socket error or success fails.
    const auto fault = [&](const char* path) {
        // Returns the message of the raised EIdProtocolReplyError.
        return test::MessageOf<EIdProtocolReplyError>([&] { http.Get(server.Url(path), dest); });
    };

    EXPECT_THAT(fault("/chunk"), HasSubstr("chunk"));
    EXPECT_THAT(fault("/sign"), HasSubstr("malformada"));
    const std::string tooLarge = "O cabeçalho da resposta do servidor tem mais de 65536 bytes.";
    EXPECT_EQ(fault("/lines"), tooLarge);
    EXPECT_EQ(fault("/line"), tooLarge);
    EXPECT_EQ(fault("/interim"), "O servidor enviou mais de 20 respostas provisórias.");
    // None of the broken replies may write any body bytes.
    EXPECT_EQ(dest.Size(), 0);

    // A header just under the bound is taken.
    std::string bigButFine = "HTTP/1.1 200 OK\r\n";
    while (bigButFine.size() < 60000) bigButFine += "X-Filler: " + std::string(40, 'f') + "\r\n";
    // The filler stops once the header passes 60000 bytes. With at most 52 bytes per line, it
    // stays under 65536.
    server.Serve("/fine", raw(bigButFine + "Content-Length: 2\r\n\r\nok"));
    http.Get(server.Url("/fine"), dest);
    EXPECT_EQ(Text(dest), "ok");
}

// --- Request headers -------------------------------------------------------------

TEST_F(HttpClientTest, RequestCarriesTheClientHeadersWithoutInjectedLines)
{
    server.Serve("/h", Reply("ok"));
    // The CR LF inside From must be stripped. The injected text then stays inside the From value,
    // and no separate X-Injected line is sent.
    http.Request.From = "user@example.org\r\nX-Injected: yes";
    http.Request.Referer = "http://velvane.test/";
    http.Request.Connection = "close";
    http.Request.CustomHeaders = {"X-Velvane: 1"};
    http.Get(server.Url("/h"), dest);
    // Clear goes back to the defaults: no From, Referer or extra lines.
    http.Request.Accept = "";
    http.Request.UserAgent = "Other";
    http.Request.Clear();
    http.Get(server.Url("/h"), dest);
    // Empty texts send no line.
    http.Request.Accept = "";
    http.Request.UserAgent = "";
    http.Get(server.Url("/h"), dest);

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    const auto& r = requests[0];
    EXPECT_EQ(r.requestLine, "GET /h HTTP/1.1");
    EXPECT_EQ(r.Header("From"), "user@example.orgX-Injected: yes");
    EXPECT_FALSE(r.HasHeader("X-Injected"));
    EXPECT_EQ(r.Header("Referer"), "http://velvane.test/");
    EXPECT_EQ(r.Header("Connection"), "close");
    EXPECT_EQ(r.Header("X-Velvane"), "1");
    for (const auto& defaults : {requests[0], requests[1]}) {
        EXPECT_EQ(defaults.Header("Accept"), "text/html, */*");
        EXPECT_EQ(defaults.Header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
    }
    EXPECT_FALSE(requests[1].HasHeader("From"));
    EXPECT_FALSE(requests[1].HasHeader("Referer"));
    EXPECT_FALSE(requests[1].HasHeader("X-Velvane"));
    EXPECT_FALSE(requests[2].HasHeader("Accept"));
    EXPECT_FALSE(requests[2].HasHeader("User-Agent"));
}

// --- Connect -----------------------------------------------------------------------

TEST_F(HttpClientTest, UnspecifiedAddressOrClosedPortFailsWithoutARequest)
{
    server.Serve("/", Reply("should not be reached"));
    // Linux would take 0.0.0.0 for this machine; the client must not. A
    // closed port fails the proxy's probe and the Get alike.
    const struct {
        const char* host;
        int port;
        DWORD error;
    } cases[] = {{"0.0.0.0", server.Port(), WSAEADDRNOTAVAIL}, {"127.0.0.1", test::ClosedLoopbackPort(), WSAECONNREFUSED}};
    for (const auto& c : cases) {
        http.Host = c.host;
        http.Request.ProxyServer = c.host;
        http.Request.ProxyPort = c.port;
        EXPECT_EQ(SocketError([&] { http.Connect(); }), c.error) << c.host;
        EXPECT_FALSE(http.Connected());
        http.Request.ProxyServer.clear();
        const std::string url = "http://" + std::string(c.host) + ":" + std::to_string(c.port) + "/";
        EXPECT_EQ(SocketError([&] { http.Get(url, dest); }), c.error) << c.host;
        EXPECT_EQ(http.ResponseCode(), -1);
    }
    // Without a proxy only a client set up for no connection at all fails.
    for (const char* unspecified : {"0.0.0.0", "::", "[::]"}) {
        http.Host = unspecified;
        // Without a proxy, Connect fails for the unspecified addresses in their IPv4, IPv6 and
        // bracketed IPv6 forms.
        EXPECT_EQ(SocketError([&] { http.Connect(); }), WSAEADDRNOTAVAIL) << unspecified;
    }
    // Nothing reached the server in any of these cases, and no work event fired.
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(events.empty());
}

TEST_F(HttpClientTest, ConnectProbesOnlyTheProxyAndTheGetGoesToItsOwnAddress)
{
    // The settings host neither answers nor is looked up: it may be empty
    // (no settings file yet) or a server that is down.
    std::vector<TIdStatus> statuses;
    // Records the status events; the first must be hsConnected and the last hsDisconnected.
    http.OnStatus = [&](QObject*, TIdStatus status, const String&) { statuses.push_back(status); };
    server.Serve("/pic.jpg", Reply("direct"));
    for (const char* host : {"", "127.0.0.1"}) {
        http.Host = host;
        // Without a proxy, Connect succeeds even for an empty host or a closed port. A second
        // Connect raises EIdAlreadyConnected. The Get then uses the address in its own URL.
        http.Port = test::ClosedLoopbackPort();
        http.Connect();
        EXPECT_TRUE(http.Connected()) << host;
        EXPECT_THROW(http.Connect(), EIdAlreadyConnected);
        http.Get("http://127.0.0.1:" + std::to_string(server.Port()) + "/pic.jpg", dest);
        EXPECT_EQ(Text(dest), "direct");
        dest.Clear();
        http.Disconnect();
        EXPECT_FALSE(http.Connected());
    }
    EXPECT_EQ(statuses.front(), TIdStatus::hsConnected);
    EXPECT_EQ(statuses.back(), TIdStatus::hsDisconnected);
    EXPECT_EQ(server.Requests().size(), 2u);

    // Through a proxy only the proxy needs to answer, and it gets the whole
    // address; without a scheme the client puts http:// in front (the name
    // is never looked up here).
    http.Host = "0.0.0.0";
    http.Request.ProxyServer = "127.0.0.1";
    http.Request.ProxyPort = server.Port();
    statuses.clear();
    http.Connect();
    EXPECT_TRUE(http.Connected());
    // Through the proxy, Connect reports hsConnecting and then hsConnected, because it reaches the
    // server acting as the proxy.
    EXPECT_EQ(statuses, (std::vector{TIdStatus::hsConnecting, TIdStatus::hsConnected}));
    http.Disconnect();
    server.Serve("/pic.jpg", Reply("via proxy"));
    http.Get("velvane.test/pic.jpg", dest);
    EXPECT_EQ(Text(dest), "via proxy");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].requestLine, "GET http://velvane.test/pic.jpg HTTP/1.1");
    EXPECT_EQ(requests[2].Header("Host"), "velvane.test");
}

} // namespace
