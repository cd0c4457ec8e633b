// SPDX-License-Identifier: Apache-2.0
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include "platform/cimxml/TServerUrl.h"
#include "platform/contract/TQELException.h"

namespace NZEPQEL20::cimxml {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct TGoodUrl {
  const char* text;
  const char* endpoint;
  const char* socket;
};

std::ostream& operator<<(std::ostream& out, const TGoodUrl& row) {
  return out << row.text;
}

class GoodUrlTest : public ::testing::TestWithParam<TGoodUrl> {};

TEST_P(GoodUrlTest, IsCompletedWithTheUsualPortAndPath) {
  const TServerUrl url(GetParam().text);
  EXPECT_EQ(url.GetText(), GetParam().text);
  EXPECT_EQ(url.GetEndpoint(), GetParam().endpoint);
  EXPECT_EQ(url.GetSocketPath(), GetParam().socket);
  EXPECT_EQ(url.IsLocalSocket(), *GetParam().socket != '\0');
}

INSTANTIATE_TEST_SUITE_P(
    All, GoodUrlTest,
    ::testing::Values(TGoodUrl{"http://node", "http://node:5988/cimom", ""},
                      TGoodUrl{"https://node", "https://node:5989/cimom", ""},
                      TGoodUrl{"HTTP://node/", "http://node:5988/cimom", ""},
                      TGoodUrl{"https://node:443/wbem", "https://node:443/wbem", ""},
                      TGoodUrl{"http://node:80", "http://node:80/cimom", ""},
                      TGoodUrl{"http://[::1]", "http://[::1]:5988/cimom", ""},
                      TGoodUrl{"http://[fe80::1]:99/a/b", "http://[fe80::1]:99/a/b", ""},
                      TGoodUrl{"http://127.0.0.1:1", "http://127.0.0.1:1/cimom", ""},
                      TGoodUrl{"http://node:65535", "http://node:65535/cimom", ""},
                      TGoodUrl{"http://node/a%40b", "http://node:5988/a%40b", ""},
                      TGoodUrl{"unix:///run/cim.socket", "http://localhost/cimom",
                               "/run/cim.socket"},
                      TGoodUrl{"unix:/run/cim.socket", "http://localhost/cimom", "/run/cim.socket"},
                      TGoodUrl{"UNIX:///run/a@b", "http://localhost/cimom", "/run/a@b"}));

TEST(UrlTest, KnowsWhatOthersOnTheNetworkMayRead) {
  for (const char* text :
       {"http://node", "http://10.0.0.1:5988", "http://[fe80::1]", "http://[::2]", "http://0.0.0.0",
        "http://localhost.example.com", "http://127.example.com", "http://notlocalhost"}) {
    EXPECT_TRUE(TServerUrl(text).IsOpenOnNetwork()) << text;
  }
  for (const char* text : {"https://node", "https://10.0.0.1", "http://localhost",
                           "HTTP://LocalHost:99/x", "http://127.0.0.1", "http://127.255.0.3:5988",
                           "http://[::1]", "http://[0:0::1]:5988", "unix:///run/cim.socket"}) {
    EXPECT_FALSE(TServerUrl(text).IsOpenOnNetwork()) << text;
  }
}

struct TBadUrl {
  std::string text;
  std::string what;  // Behind the words that all have.
};

std::ostream& operator<<(std::ostream& out, const TBadUrl& row) {
  return out << row.text;
}

class BadUrlTest : public ::testing::TestWithParam<TBadUrl> {};

TEST_P(BadUrlTest, IsRefusedWithItsFault) {
  try {
    const TServerUrl url(GetParam().text);
    FAIL() << "went through as " << url.GetEndpoint();
  } catch (const TQELException& e) {
    EXPECT_EQ(e.GetStatusCode(), TQELStatusCode(TQELStatusCode::kInvalidArgument));
    EXPECT_EQ(e.what(), GetParam().what);
    EXPECT_THAT(e.what(), Not(HasSubstr("secret")));
  }
}

constexpr const char* kNone =
    "is none of http://host[:port][/path], https://host[:port][/path] or unix:///path";
constexpr const char* kUser =
    "a user and a password do not belong into it; give them apart from it (an '@' of the path is "
    "written %40)";
constexpr const char* kPort = "its port is no number from 1 to 65535";
constexpr const char* kQuery =
    "has a query ('?') or a fragment ('#'), and a CIM server takes neither";
constexpr const char* kBlank = "holds a blank or a control character";
constexpr const char* kRelative =
    "the path of a socket must be absolute, as in unix:///path/of/socket";

std::string About(const std::string& shown, const std::string& fault) {
  return "the server URL \"" + shown + "\": " + fault;
}

INSTANTIATE_TEST_SUITE_P(
    All, BadUrlTest,
    ::testing::Values(
        TBadUrl{"",
                "no server URL is given; use http://host[:port][/path], "
                "https://host[:port][/path] or unix:///path"},
        TBadUrl{"node", About("node", kNone)}, TBadUrl{"ftp://node", About("ftp://node", kNone)},
        TBadUrl{"http:/node", About("http:/node", kNone)},
        TBadUrl{"file:///etc/passwd", About("file:///etc/passwd", kNone)},
        TBadUrl{"joe:secret@node", About("...@node", kNone)},
        TBadUrl{"htp://joe:secret@node?secret", About("htp://...@node", kNone)},
        TBadUrl{"http://joe:secret@node", About("http://...@node", kUser)},
        TBadUrl{"https://joe:sec/secret@node/x", About("https://...@node/x", kUser)},
        TBadUrl{"https://joe:sec?secret@node", About("https://...@node", kUser)},
        TBadUrl{"unix://joe:secret@/run/x", About("unix://...@/run/x", kRelative)},
        TBadUrl{"http://node/cimom?secret=1", About("http://node/cimom", kQuery)},
        TBadUrl{"http://node/cimom#secret", About("http://node/cimom", kQuery)},
        TBadUrl{"http://node:0", About("http://node:0", kPort)},
        TBadUrl{"http://node:65536", About("http://node:65536", kPort)},
        TBadUrl{"http://node:-1", About("http://node:-1", kPort)},
        TBadUrl{"http://node:http", About("http://node:http", kPort)},
        TBadUrl{"http://", About("http://", "names no host")},
        TBadUrl{"http:///cimom", About("http:///cimom", "names no host")},
        TBadUrl{"http://:5988", About("http://:5988", "names no host")},
        TBadUrl{"http://[::1", About("http://[::1", "Bad IPv6 address")},
        TBadUrl{"http://no$de", About("http://no$de", "Bad hostname")},
        TBadUrl{"http://no de", About("http://no de", kBlank)},
        TBadUrl{"http://node/\r\nX: y", About("http://node/  X: y", kBlank)},
        TBadUrl{"http://node\x1b[m", About("http://node?[m", kBlank)},
        TBadUrl{std::string("http://node\0x", 13), About("http://node?x", kBlank)},
        TBadUrl{"unix:", About("unix:", kRelative)},
        TBadUrl{"unix:run/cim", About("unix:run/cim", kRelative)},
        TBadUrl{"unix://run/cim", About("unix://run/cim", kRelative)},
        TBadUrl{"unix:///" + std::string(107, 'x'),
                About("unix:///" + std::string(107, 'x'),
                      "the path of a socket has at most 107 bytes, and this one has 108")}));

TEST(UrlTest, TakesTheLongestSocketPathThatTheSystemTakes) {
  const std::string path = "/" + std::string(106, 'x');
  EXPECT_EQ(TServerUrl("unix://" + path).GetSocketPath(), path);
}

}  // namespace
}  // namespace NZEPQEL20::cimxml
