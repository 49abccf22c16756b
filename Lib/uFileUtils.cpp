#include "Lib/uFileUtils.h"

#include "platform/File.h"

namespace {

std::u16string DecodeUtf16(std::string_view bytes, bool bigEndian) {
  std::u16string out;
  out.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
    out += static_cast<char16_t>(bigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0);
  }
  return out;
}

} // namespace

TByteOrderMark FindByteOrderMark(std::string_view bytes) {
  if (bytes.starts_with(Utf8ByteOrderMark))
    return {TByteOrderMark::Utf8, Utf8ByteOrderMark.size()};
  if (bytes.starts_with("\xFF\xFE"))
    return {TByteOrderMark::Utf16LE, 2};
  if (bytes.starts_with("\xFE\xFF"))
    return {TByteOrderMark::Utf16BE, 2};
  return {};
}

std::u16string DecodeText(std::string_view bytes, const TTextDecoder &unmarked) {
  const TByteOrderMark mark = FindByteOrderMark(bytes);
  const std::string_view text = bytes.substr(mark.Length);
  switch (mark.Kind) {
  case TByteOrderMark::Utf8:
    return Utf8ToUtf16(text);
  case TByteOrderMark::Utf16LE:
    return DecodeUtf16(text, false);
  case TByteOrderMark::Utf16BE:
    return DecodeUtf16(text, true);
  case TByteOrderMark::None:
    break;
  }
  return unmarked(text);
}

std::string ReadFileBytes(const std::u16string &path) {
  return platform::TFile::OpenRead(ToPath(path)).ReadAll();
}

void WriteFileAtomic(const std::u16string &path, std::string_view bytes) {
  platform::ReplaceFileContent(ToPath(path), bytes);
}

std::vector<std::u16string> ReadTextLines(const std::u16string &path) {
  return SplitLines(DecodeText(ReadFileBytes(path)));
}

void WriteUtf8BomLines(const std::u16string &path, const std::vector<std::u16string> &lines) {
  std::string bytes(Utf8ByteOrderMark);
  for (const auto &line : lines) {
    bytes += Utf16ToUtf8(line);
    bytes += "\r\n";
  }
  WriteFileAtomic(path, bytes);
}

bool FileExists(const std::u16string &path) {
  return !path.empty() && platform::QueryFile(ToPath(path)).has_value();
}
