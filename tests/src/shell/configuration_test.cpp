/*
 * Checks in tables how settings are read and judged: an environment variable, the JSON text of a
 * configuration file, the API base address and the OAuth pair of issuer and client id. Reading and
 * validating are separate steps: the file reader keeps text as written, while the validators
 * normalise or refuse it. The functions are called directly and give back an optional or a Result,
 * so the one thing shared between cases is an environment variable, which the first test sets and
 * clears itself.
 */
#include "src/shell/configuration.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace quorvane {
namespace {

TEST(ReadEnvSetting, TrimsAndTreatsBlankOrNonUnicodeAsNotGiven) {
  struct Case {
    std::optional<std::string> value;  // none: unset
    std::optional<std::string> expected;
  };
  // Blanks are trimmed by Unicode rules, not just ASCII ones: C2 A0 is a no-break space, E3 80 80
  // an ideographic space, E2 80 83 an em space and C2 85 a next-line character. Blanks inside a
  // value stay. One byte that is not UTF-8 makes the whole value count as not given.
  const Case cases[] = {
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {" \t\r\n", std::nullopt},
      {"\xC2\xA0\xE3\x80\x80", std::nullopt},  // only Unicode blanks
      {"  https://x.test  ", "https://x.test"},
      {"\xE2\x80\x83value\xC2\x85", "value"},
      {"inner blank", "inner blank"},
      {"bad\xff", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.value_or("<unset>"));
    // Each case sets or removes the variable anew, so no value is left over from the case before.
    if (c.value) {
      ::setenv("QUORVANE_TEST_SETTING", c.value->c_str(), 1);
    } else {
      ::unsetenv("QUORVANE_TEST_SETTING");
    }
    EXPECT_EQ(read_env_setting("QUORVANE_TEST_SETTING"), c.expected);
  }
  ::unsetenv("QUORVANE_TEST_SETTING");
}

struct FileCase {
  // Becomes part of the test's name, so it may hold just letters, digits and underscores.
  const char* name;
  std::string text;
  bool ok;
  // Left out for refused texts, where it is not looked at, and for accepted ones in which no
  // setting is given.
  FileConfig expected = {};
};

class FileConfigReading : public testing::TestWithParam<FileCase> {};

TEST_P(FileConfigReading, MatchesExpectation) {
  const FileCase& c = GetParam();
  Result<FileConfig> read = read_file_config(c.text);
  // Has to stop the test on a mismatch, because the lines below read a value that a failed result
  // does not have.
  ASSERT_EQ(read.ok(), c.ok);
  if (!c.ok) return;
  EXPECT_EQ(read->api_base_url, c.expected.api_base_url);
  EXPECT_EQ(read->oauth_issuer, c.expected.oauth_issuer);
  EXPECT_EQ(read->oauth_client_id, c.expected.oauth_client_id);
}

// An object may leave members out, give null for "not given" or carry unknown ones, but a repeated
// key is refused even with equal values. An array must have exactly three entries, in the order
// address, issuer, client id: ["a",null,"c"] leaves out the issuer. Empty text counts as given,
// and " c " keeps its blanks.
INSTANTIATE_TEST_SUITE_P(
    Table, FileConfigReading,
    testing::Values(
        FileCase{
            "object",
            R"({"apiBaseUrl":"https://a.test","oauthIssuer":"https://i.test","oauthClientId":"c"})",
            true,
            {"https://a.test", "https://i.test", "c"}},
        FileCase{"partial_object", R"({"oauthClientId":" c "})", true, {{}, {}, " c "}},
        FileCase{"empty_object", "{}", true},
        FileCase{"nulls", R"({"apiBaseUrl":null,"oauthIssuer":null})", true},
        FileCase{"empty_text_is_given", R"({"apiBaseUrl":""})", true, {"", {}, {}}},
        FileCase{"other_members_skipped",
                 R"({"x":{"apiBaseUrl":1},"apiBaseUrl":"a","y":[null]})",
                 true,
                 {"a", {}, {}}},
        FileCase{"array_of_three", R"(["a",null,"c"])", true, {"a", {}, "c"}},
        FileCase{"array_of_three_nulls", "[null,null,null]", true},
        FileCase{"array_of_two", R"(["a","b"])", false},
        FileCase{"array_of_four", R"(["a","b","c","d"])", false},
        FileCase{"duplicate_key", R"({"apiBaseUrl":"a","apiBaseUrl":"a"})", false},
        FileCase{"number_value", R"({"oauthClientId":12})", false},
        FileCase{"bool_in_array", R"([true,null,null])", false},
        FileCase{"white_space_around", "\n\t {}\r\n ", true},
        FileCase{"trailing_character", "{} x", false}, FileCase{"empty_file", "", false},
        FileCase{"top_level_text", R"("https://a.test")", false},
        FileCase{"top_level_null", "null", false}, FileCase{"top_level_number", "3", false}),
    [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST(ValidateApiBase, AcceptsAndNormalisesOrRefuses) {
  struct Case {
    const char* input;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"https://api.example.com", "https://api.example.com"},
      {"https://api.example.com/", "https://api.example.com"},
      {"HTTPS://API.Example.COM:443/v1/", "https://api.example.com/v1"},
      {"https://api.example.com/v1//", "https://api.example.com/v1/"},
      {"https://api.example.com/v1#part", "https://api.example.com/v1#part"},
      {"https://api.example.com/#", "https://api.example.com/#"},
      {"http://localhost:8080", "http://localhost:8080"},
      {"http://LOCALHOST:8080/", "http://localhost:8080"},
      {"http://127.0.0.1:3000/api/", "http://127.0.0.1:3000/api"},
      {"http://127.1:3000/", "http://127.0.0.1:3000"},  // hosts compare as parsed
      {"http://[::1]:8080", std::nullopt},
      {"http://127.0.0.2", std::nullopt},
      {"http://0.0.0.0", std::nullopt},
      {"http://example.com", std::nullopt},
      {"https://api.example.com/?", std::nullopt},
      {"https://api.example.com/?a=1", std::nullopt},
      {"https://user@api.example.com", std::nullopt},
      {"https://:secret@api.example.com", std::nullopt},
      {"ftp://api.example.com", std::nullopt},
      {"file:///tmp", std::nullopt},
      {"api.example.com", std::nullopt},
      {"", std::nullopt},
      {"https://exa mple.com", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(validate_api_base(c.input), c.expected);
  }
}

TEST(ValidateOAuth, IssuerIsAnOriginAndClientIdIsOneWord) {
  // The longest client id accepted; one more character is refused below.
  const std::string id200(200, 'c');
  struct Case {
    std::string issuer;
    std::string client_id;
    // Stands for the pair: when either the issuer or the client id is bad, neither is returned.
    std::optional<std::string> issuer_expected;  // none: refused
    std::string client_expected = "";
  };
  // Stricter and more literal than the API base: localhost and any path are refused, all slashes
  // at the end go, and the host keeps its capitals. The client id is trimmed at its ends, but a
  // blank or control character inside refuses it, including the two-byte forms C2 A0 and C2 9F.
  // Other letters beyond ASCII, such as C3 A9, are allowed.
  const Case cases[] = {
      {"https://auth.example.com", "desktop", "https://auth.example.com", "desktop"},
      {"  https://auth.example.com///  ", "\t desktop \n", "https://auth.example.com", "desktop"},
      {"https://Auth.Example.com:8443/", "d", "https://Auth.Example.com:8443", "d"},
      {"http://127.0.0.1:9000", "d", "http://127.0.0.1:9000", "d"},
      {"http://127.1:9000/", "d", "http://127.1:9000", "d"},  // checked parsed, kept as written
      {"http://localhost:9000", "d", std::nullopt},
      {"http://[::1]:9000", "d", std::nullopt},
      {"https://auth.example.com/tenant", "d", std::nullopt},
      {"https://auth.example.com/tenant/", "d", std::nullopt},
      {"https://auth.example.com?x", "d", std::nullopt},
      {"https://auth.example.com#x", "d", std::nullopt},
      {"https://u:p@auth.example.com", "d", std::nullopt},
      {"ftp://auth.example.com", "d", std::nullopt},
      {"not a url", "d", std::nullopt},
      {"https://auth.example.com", id200, "https://auth.example.com", id200},
      {"https://auth.example.com", id200 + "c", std::nullopt},
      {"https://auth.example.com", "   ", std::nullopt},
      {"https://auth.example.com", "", std::nullopt},
      {"https://auth.example.com", "desk top", std::nullopt},
      {"https://auth.example.com", "desk\ttop", std::nullopt},
      {"https://auth.example.com", "desk\xC2\xA0top", std::nullopt},
      {"https://auth.example.com", "desk\x7Ftop", std::nullopt},
      {"https://auth.example.com", "desk\xC2\x9Ftop", std::nullopt},
      {"https://auth.example.com", "d\xC3\xA9sktop", "https://auth.example.com", "d\xC3\xA9sktop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.issuer + " | " + c.client_id);
    const std::optional<OAuthConfig> oauth = validate_oauth(c.issuer, c.client_id);
    // Stops on a mismatch, so the expected issuer is known to be there when it is read below.
    ASSERT_EQ(oauth.has_value(), c.issuer_expected.has_value());
    if (oauth) {
      EXPECT_EQ(oauth->issuer, *c.issuer_expected);
      EXPECT_EQ(oauth->client_id, c.client_expected);
    }
  }
}

}  // namespace
}  // namespace quorvane
