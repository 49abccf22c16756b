#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Lib/uStrUtils.h"

// Reading and writing whole files, and the text encodings at their edges.
// Every error throws std::runtime_error (platform::EFileError) whose message
// names the file.

// The mark files written as UTF-8 start with.
inline constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

// A byte-order mark at the start of some bytes, and how many bytes it takes.
struct TByteOrderMark {
  enum TKind { None, Utf8, Utf16LE, Utf16BE } Kind = None;
  std::size_t Length = 0;
};

TByteOrderMark FindByteOrderMark(std::string_view bytes);

using TTextDecoder = std::function<std::u16string(std::string_view)>;

// The one decoder of text that may carry a byte-order mark: a mark for UTF-8,
// UTF-16 little or big endian selects that encoding and is dropped; bytes
// without one are decoded by unmarked (UTF-8 unless told otherwise). An odd
// last byte of UTF-16 is dropped.
std::u16string DecodeText(std::string_view bytes, const TTextDecoder &unmarked = Utf8ToUtf16);

// The whole file as bytes.
std::string ReadFileBytes(const std::u16string &path);

// Replaces the file's content atomically (platform::ReplaceFileContent): a
// crash mid-write leaves the old file or the new one, never a broken one.
// Creates a missing parent folder.
void WriteFileAtomic(const std::u16string &path, std::string_view bytes);

// A text file's lines (any line break), decoded as DecodeText does.
std::vector<std::u16string> ReadTextLines(const std::u16string &path);

// Writes lines as UTF-8 with a byte-order mark, each ended by CR LF,
// atomically.
void WriteUtf8BomLines(const std::u16string &path, const std::vector<std::u16string> &lines);

// True for an existing regular file (links followed).
bool FileExists(const std::u16string &path);
