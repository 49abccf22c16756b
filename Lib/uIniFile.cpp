#include "Lib/uIniFile.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "Lib/uFileUtils.h"
#include "Lib/uStrUtils.h"

namespace {

enum class TLineKind { Other, Section, Key };

struct TParsedLine {
  TLineKind Kind = TLineKind::Other;
  std::u16string Name;  // section or key
  std::u16string Value; // trimmed, quotes still on
};

TParsedLine ParseLine(std::string_view content) {
  TParsedLine result;
  // Most lines of a long file are comments or blank: tell them by their
  // bytes (the blanks and control codes trimmed are single bytes in UTF-8).
  const size_t first = std::find_if(content.begin(), content.end(),
                                    [](char c) { return static_cast<unsigned char>(c) > 32; }) -
                       content.begin();
  if (first == content.size() || content[first] == ';' ||
      (content[first] != '[' && content.find('=', first) == std::string_view::npos))
    return result;
  const std::u16string line = Trim(Utf8ToUtf16(content));
  if (line.empty() || line[0] == u';')
    return result;
  if (line[0] == u'[') {
    const size_t close = line.rfind(u']');
    if (close == std::u16string::npos)
      return result;
    result.Kind = TLineKind::Section;
    result.Name = Trim(std::u16string_view(line).substr(1, close - 1));
    return result;
  }
  const size_t eq = line.find(u'=');
  if (eq == std::u16string::npos || eq == 0)
    return result;
  result.Kind = TLineKind::Key;
  result.Name = TrimRight(std::u16string_view(line).substr(0, eq));
  result.Value = TrimLeft(std::u16string_view(line).substr(eq + 1));
  return result;
}

std::u16string Unquote(const std::u16string &value) {
  if (value.size() >= 2 && value.front() == value.back() &&
      (value.front() == u'"' || value.front() == u'\''))
    return value.substr(1, value.size() - 2);
  return value;
}

std::u16string SingleLine(std::u16string_view text) {
  std::u16string out(text);
  for (auto &c : out)
    if (c == u'\r' || c == u'\n' || c == 0)
      c = u' ';
  return out;
}

std::u16string EncodeValue(std::u16string_view value) {
  std::u16string out = SingleLine(value);
  const bool quote =
      !out.empty() && (out.front() <= 32 || out.back() <= 32 || Unquote(out).size() != out.size());
  return quote ? u"\"" + out + u"\"" : out;
}

} // namespace

std::optional<std::int32_t> ParseIniInteger(std::u16string_view text) {
  const std::u16string trimmed = Trim(text);
  std::u16string_view s(trimmed);
  bool negative = false;
  if (!s.empty() && (s[0] == u'+' || s[0] == u'-')) {
    negative = s[0] == u'-';
    s.remove_prefix(1);
  }
  unsigned base = 10;
  if (s.starts_with(u"$")) {
    base = 16;
    s.remove_prefix(1);
  } else if (s.starts_with(u"0x") || s.starts_with(u"0X")) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty())
    return std::nullopt;
  std::uint64_t value = 0;
  for (const char16_t c : s) {
    unsigned digit;
    if (c >= u'0' && c <= u'9')
      digit = c - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f')
      digit = c - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F')
      digit = c - u'A' + 10;
    else
      return std::nullopt;
    value = value * base + digit;
    if (value > 0xFFFFFFFFu)
      return std::nullopt;
  }
  if (base == 16) {
    // Hexadecimal is a 32-bit pattern: $FFFFFFFF is -1.
    const auto bits = static_cast<std::uint32_t>(value);
    const auto pattern = static_cast<std::int32_t>(bits);
    return negative ? static_cast<std::int32_t>(0u - bits) : pattern;
  }
  if (negative ? value > 0x80000000u : value > 0x7FFFFFFFu)
    return std::nullopt;
  const auto signedValue = static_cast<std::int64_t>(value);
  return static_cast<std::int32_t>(negative ? -signedValue : signedValue);
}

TIniDocument::TIniDocument(std::u16string fileName) : FFileName(std::move(fileName)) {
  std::string bytes;
  std::error_code ec;
  if (std::filesystem::status(ToPath(FFileName), ec).type() !=
      std::filesystem::file_type::not_found) {
    try {
      bytes = ReadFileBytes(FFileName);
    } catch (const std::exception &) {
      FReadError = std::current_exception();
    }
  }
  const TByteOrderMark mark = FindByteOrderMark(bytes);
  if (mark.Kind != TByteOrderMark::None)
    FBom = Utf8ByteOrderMark;
  if (mark.Kind == TByteOrderMark::Utf16LE || mark.Kind == TByteOrderMark::Utf16BE)
    SetText(Utf16ToUtf8(DecodeText(bytes)));
  else
    SetText(bytes.substr(mark.Length)); // UTF-8 kept byte for byte, broken or not
}

void TIniDocument::SetText(std::string text) {
  FText = std::move(text);
  FLines.clear();
  const std::string &t = FText;
  size_t pos = 0;
  while (pos < t.size()) {
    TLine line;
    line.Begin = pos;
    while (pos < t.size() && t[pos] != '\r' && t[pos] != '\n')
      ++pos;
    line.End = pos;
    if (pos < t.size() && t[pos] == '\r')
      ++pos;
    if (pos < t.size() && t[pos] == '\n')
      ++pos;
    line.Next = pos;
    FLines.push_back(line);
  }
}

std::string_view TIniDocument::Content(size_t i) const {
  return std::string_view(FText).substr(FLines[i].Begin, FLines[i].End - FLines[i].Begin);
}

std::string_view TIniDocument::Break(size_t i) const {
  return std::string_view(FText).substr(FLines[i].End, FLines[i].Next - FLines[i].End);
}

TIniDocument::TLookup TIniDocument::Find(std::u16string_view section,
                                         std::u16string_view key) const {
  TLookup found;
  const std::u16string wantedSection = Trim(section), wantedKey = Trim(key);
  bool inSection = false, firstSection = false, seenSection = false;
  for (size_t i = 0; i < FLines.size(); ++i) {
    const auto line = ParseLine(Content(i));
    if (line.Kind == TLineKind::Section) {
      inSection = SameTextAscii(line.Name, wantedSection);
      firstSection = inSection && !seenSection;
      seenSection = seenSection || inSection;
      if (firstSection)
        found.InsertAfter = i;
    } else if (line.Kind == TLineKind::Key && inSection) {
      if (firstSection)
        found.InsertAfter = i;
      if (SameTextAscii(line.Name, wantedKey)) {
        found.KeyLine = i;
        found.Value = line.Value;
        return found;
      }
    }
  }
  return found;
}

std::u16string TIniDocument::ReadString(std::u16string_view section, std::u16string_view key,
                                        const std::u16string &defaultValue) const {
  const auto found = Find(section, key);
  if (!found.KeyLine)
    return defaultValue;
  std::u16string value = Unquote(found.Value);
  if (value.size() > MaxValueLength) {
    size_t cut = MaxValueLength;
    // Do not leave half of a surrogate pair behind.
    if (value[cut - 1] >= 0xD800 && value[cut - 1] <= 0xDBFF)
      --cut;
    value.resize(cut);
  }
  return value;
}

std::int32_t TIniDocument::ReadInteger(std::u16string_view section, std::u16string_view key,
                                       std::int32_t defaultValue) const {
  const auto value = ParseIniInteger(ReadString(section, key, std::u16string()));
  return value.value_or(defaultValue);
}

bool TIniDocument::ReadBool(std::u16string_view section, std::u16string_view key,
                            bool defaultValue) const {
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniDocument::WriteString(std::u16string_view section, std::u16string_view key,
                               std::u16string_view value) {
  const auto found = Find(section, key);
  std::string lineBreak = "\r\n";
  for (size_t i = 0; i < FLines.size(); ++i)
    if (!Break(i).empty()) {
      lineBreak = Break(i);
      break;
    }
  const std::string keyName = Utf16ToUtf8(SingleLine(Trim(key)));
  const std::string encoded = Utf16ToUtf8(EncodeValue(value));

  std::string out;
  out.reserve(FText.size() + keyName.size() + encoded.size() + 64);
  auto appendLine = [&](size_t i) {
    out += Content(i);
    out += Break(i).empty() ? std::string_view(lineBreak) : Break(i);
  };
  if (found.KeyLine) {
    const size_t k = *found.KeyLine;
    out.append(FText, 0, FLines[k].Begin);
    // Keep the file's own spelling of the key and what precedes it.
    const std::string_view content = Content(k);
    out += content.substr(0, content.find('=') + 1);
    out += encoded;
    out += Break(k);
    out.append(FText, FLines[k].Next);
  } else if (found.InsertAfter) {
    const size_t after = *found.InsertAfter;
    out.append(FText, 0, FLines[after].Begin);
    appendLine(after);
    out += keyName + "=" + encoded + lineBreak;
    out.append(FText, FLines[after].Next);
  } else {
    out += FText;
    if (!FLines.empty()) {
      if (Break(FLines.size() - 1).empty())
        out += lineBreak;
      if (!Trim(Utf8ToUtf16(Content(FLines.size() - 1))).empty())
        out += lineBreak;
    }
    out += "[" + Utf16ToUtf8(SingleLine(Trim(section))) + "]" + lineBreak;
    out += keyName + "=" + encoded + lineBreak;
  }
  SetText(std::move(out));
  FModified = true;
}

void TIniDocument::WriteInteger(std::u16string_view section, std::u16string_view key,
                                std::int32_t value) {
  WriteString(section, key, IntToStr(value));
}

void TIniDocument::WriteBool(std::u16string_view section, std::u16string_view key, bool value) {
  WriteString(section, key, value ? u"1" : u"0");
}

void TIniDocument::Save() const {
  if (FReadError)
    std::rethrow_exception(FReadError);
  WriteFileAtomic(FFileName, FBom + FText);
}
