#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The conversation between the Linux program and its helper under Wine,
// over the helper's standard input and output. Each request and each answer
// is one line of UTF-8 fields separated by TAB; a backslash escapes TAB,
// line breaks and itself inside a field. The helper starts by writing
// kHelperGreeting and then answers every request line with one line:
//   find CLASS CAPTION        -> ok HANDLE | none
//   child PARENT AFTER CLASS  -> ok HANDLE | none   (AFTER 0: from the first child)
//   first HANDLE, next HANDLE -> ok HANDLE | none
//   rect HANDLE               -> ok LEFT TOP RIGHT BOTTOM | none
//   post HANDLE MESSAGE WPARAM LPARAM -> ok | none  (MESSAGE as kMessageNames)
//   clip                      -> ok TEXT
//   setclip TEXT              -> ok
//   run PATH, link PATH       -> ok | error MESSAGE  (a Windows path; link: a .lnk file)
// Anything else is answered with "error".

namespace platform::helper {

inline constexpr char kHelperGreeting[] = "murmelo-wine-helper 1";

// The names of TWindowMessage's values, in their order.
inline constexpr const char16_t *kMessageNames[] = {u"command", u"click", u"setsel", u"paste",
                                                    u"close"};

// The fields as one line, ended by "\n".
std::string EncodeLine(const std::vector<std::u16string> &fields);
// One line (without its "\n") back into its fields.
std::vector<std::u16string> DecodeLine(std::string_view line);

std::u16string NumberField(std::int64_t value);
// The whole field as a decimal number, or nothing.
std::optional<std::int64_t> ParseNumber(const std::u16string &field);

} // namespace platform::helper
