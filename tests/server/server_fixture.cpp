/*
 * Supplies tests with a raw loopback socket, helpers that build requests and take URLs and tokens
 * apart, and a sign-in that yields credentials for JSON calls. The sign-in is a chain: load the
 * authorize page, post its form, redeem the code from the redirect for an id token, then trade
 * that for a session token whose claims fill SignedIn. Each step goes through the fixture's
 * client, so that must be set first.
 */
#include "server_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <regex>

#include "crypto.h"

namespace qserver::test {

RawConnection::RawConnection(int port) {
    _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A failed connect leaves _fd at -1, which is how isOpen() reports it.
    if (_fd >= 0 && ::connect(_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) close();
}

RawConnection::~RawConnection() {
    close();
}

bool RawConnection::send(const std::string &bytes) {
    std::size_t sent = 0;
    while (_fd >= 0 && sent < bytes.size()) {
        // One call may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns writing to
        // a closed connection into an error, where SIGPIPE would end the whole test program.
        const ssize_t n = ::send(_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return _fd >= 0;
}

std::string RawConnection::readUntil(const std::string &marker) {
    char buffer[4096];
    // An empty marker would be found at once in any text, so it is tested apart and means reading
    // until the connection closes.
    while (_fd >= 0 && (marker.empty() || _pending.find(marker) == std::string::npos)) {
        const ssize_t n = ::recv(_fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        _pending.append(buffer, static_cast<std::size_t>(n));
    }
    // Hands over everything, including bytes that came after the marker, so the next call starts
    // with nothing held back.
    return std::exchange(_pending, {});
}

std::string RawConnection::readUntilClosed() {
    return readUntil("");
}

bool RawConnection::hasUnread() const {
    if (!_pending.empty()) return true;
    if (_fd < 0) return false;
    pollfd fd{_fd, POLLIN, 0};
    char byte;
    // poll also reports a closed connection as readable. Peeking tells the two apart, since recv
    // gives 0 at the end, and leaves the byte for the next read.
    return ::poll(&fd, 1, 0) == 1 && ::recv(_fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 1;
}

void RawConnection::shutdown() {
    if (_fd >= 0) ::shutdown(_fd, SHUT_RDWR);
}

void RawConnection::close() {
    if (_fd >= 0) ::close(_fd);
    // With -1 a second close, such as the destructor's, does nothing and the read and send loops
    // stop.
    _fd = -1;
}

std::string rawRequest(const std::string &method, const std::string &path, const std::string &headers,
                       const std::string &body) {
    std::string out = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers;
    // An empty POST or PUT still announces "Content-Length: 0"; an empty GET sends no length.
    if (!body.empty() || method == "POST" || method == "PUT")
        out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return out + "\r\n" + body;
}

std::string challengeOf(const std::string &verifier) {
    // This is PKCE's S256 method, so redeeming the code must send the same verifier.
    return crypto::base64UrlEncode(crypto::sha256(verifier));
}

std::string queryParam(const std::string &url, const std::string &key) {
    const auto q = url.find('?');
    // A URL without a query and a query without the key both give an empty string.
    if (q == std::string::npos) return {};
    httplib::Params params;
    httplib::detail::parse_query_text(url.substr(q + 1), params);
    const auto it = params.find(key);
    return it == params.end() ? std::string() : it->second;
}

std::string pathAndQuery(const std::string &url) {
    const auto scheme = url.find("://");
    const auto slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    return slash == std::string::npos ? "/" : url.substr(slash);
}

nlohmann::json tokenClaims(const std::string &token) {
    const auto first = token.find('.');
    // The claims are the part between the two dots: in "a.b.c" the dots are at 1 and 3, so one
    // character from 2 is taken. Text that does not decode gives null, and broken JSON gives a
    // discarded value.
    const auto second = token.find('.', first + 1);
    const auto payload = crypto::base64UrlDecode(token.substr(first + 1, second - first - 1));
    return payload ? nlohmann::json::parse(*payload, nullptr, false) : nlohmann::json();
}

std::string ServerTest::submitForm(const std::string &pageBody, const std::string &email, const std::string &name,
                                   const std::string &action) {
    std::smatch match;
    if (!std::regex_search(pageBody, match, std::regex("name=\"request\" value=\"([0-9a-f]+)\""))) return {};
    const std::string form = "request=" + match[1].str() + "&email=" + httplib::detail::encode_query_param(email) +
                             "&name=" + httplib::detail::encode_query_param(name) + "&action=" + action;
    const auto res = client->Post("/dev-idp/authorize", form, "application/x-www-form-urlencoded");
    // The client must not follow redirects, or this 303 and its Location would not be seen here.
    if (!res || res->status != 303) return {};
    return res->get_header_value("Location");
}

std::string ServerTest::googleIdToken(const std::string &email, const std::string &name) {
    // Both the authorize and the token request carry this same address. Nothing has to listen
    // there, because the redirect is read and not followed.
    const std::string redirect = "http://127.0.0.1:53682/callback";
    const auto page = client->Get("/dev-idp/authorize?response_type=code&client_id=" + googleClientId() +
                                  "&redirect_uri=" + httplib::detail::encode_query_param(redirect) +
                                  "&state=s1&code_challenge=" + challengeOf(kVerifier) + "&code_challenge_method=S256");
    // EXPECT records the failure but goes on, and ASSERT cannot be used in a function that returns
    // a value, so the check is repeated to leave.
    EXPECT_TRUE(page && page->status == 200);
    if (!page || page->status != 200) return {};
    const std::string location = submitForm(page->body, email, name);
    EXPECT_EQ(queryParam(location, "state"), "s1");
    const auto res = client->Post("/dev-idp/token",
                                  "grant_type=authorization_code&code=" + queryParam(location, "code") +
                                      "&redirect_uri=" + httplib::detail::encode_query_param(redirect) +
                                      "&client_id=" + googleClientId() + "&code_verifier=" + kVerifier,
                                  "application/x-www-form-urlencoded");
    EXPECT_TRUE(res && res->status == 200);
    if (!res || res->status != 200) return {};
    return json(res).value("id_token", "");
}

SignedIn ServerTest::signInWithGoogle(const std::string &email, const std::string &name) {
    const std::string idToken = googleIdToken(email, name);
    const auto res = client->Post("/v1/authentication/oauth2/mobile/google",
                                  {{"Cache-Control", "deviceid=4d1a5b0e6c0c7d0a8f0e3a6c2f7b9d11"}},
                                  nlohmann::json{{"token", idToken}}.dump(), "application/json");
    EXPECT_TRUE(res && res->status == 200);
    if (!res || res->status != 200) return {};
    SignedIn who;
    who.token = json(res)["data"].get<std::string>();
    // The device id that later calls send is the one in the token.
    const auto claims = tokenClaims(who.token);
    who.deviceId = claims.value("device_id", "");
    who.ugid = claims.value("ugid", "");
    return who;
}

nlohmann::json ServerTest::call(const SignedIn &who, const std::string &method, const std::string &path,
                                const nlohmann::json &body, int expected) {
    const std::string text = body.is_null() ? std::string() : body.dump();
    // A GET ignores the body, and any method other than GET, POST and PUT goes out as DELETE.
    httplib::Result res = method == "GET"    ? client->Get(path, credentials(who))
                          : method == "POST" ? client->Post(path, credentials(who), text, "application/json")
                          : method == "PUT"  ? client->Put(path, credentials(who), text, "application/json")
                                             : client->Delete(path, credentials(who), text, "application/json");
    EXPECT_TRUE(res) << method << " " << path;
    if (!res) return nullptr;
    // A wrong status fails the test, yet the reply is still decoded, so callers can look at its
    // message.
    EXPECT_EQ(res->status, expected) << method << " " << path << " " << res->body;
    return json(res);
}

}  // namespace qserver::test
