#include "platform/win/HelperProtocol.h"

#include "Lib/uStrUtils.h"

namespace platform::helper {

std::string EncodeLine(const std::vector<std::u16string> &fields) {
  std::string line;
  for (size_t k = 0; k < fields.size(); ++k) {
    if (k > 0)
      line += '\t';
    for (const char c : Utf16ToUtf8(fields[k])) {
      switch (c) {
      case '\\':
        line += "\\\\";
        break;
      case '\t':
        line += "\\t";
        break;
      case '\n':
        line += "\\n";
        break;
      case '\r':
        line += "\\r";
        break;
      default:
        line += c;
      }
    }
  }
  return line + '\n';
}

std::vector<std::u16string> DecodeLine(std::string_view line) {
  std::vector<std::u16string> fields;
  std::string field;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\t') {
      fields.push_back(Utf8ToUtf16(field));
      field.clear();
    } else if (c == '\\' && i + 1 < line.size()) {
      const char e = line[++i];
      field += e == 't' ? '\t' : e == 'n' ? '\n' : e == 'r' ? '\r' : e;
    } else {
      field += c;
    }
  }
  fields.push_back(Utf8ToUtf16(field));
  return fields;
}

std::u16string NumberField(std::int64_t value) { return IntToStr(value); }

std::optional<std::int64_t> ParseNumber(const std::u16string &field) {
  size_t i = field.size() > 1 && field[0] == u'-' ? 1 : 0;
  // Up to 19 digits cannot overflow the unsigned sum below.
  if (i == field.size() || field.size() - i > 19)
    return std::nullopt;
  std::uint64_t magnitude = 0;
  for (; i < field.size(); ++i) {
    if (field[i] < u'0' || field[i] > u'9')
      return std::nullopt;
    magnitude = magnitude * 10 + (field[i] - u'0');
  }
  const bool negative = field[0] == u'-';
  if (magnitude > (negative ? 9223372036854775808ULL : 9223372036854775807ULL))
    return std::nullopt;
  return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

} // namespace platform::helper
