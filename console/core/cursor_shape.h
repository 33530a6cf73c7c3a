#pragma once

#include <optional>
#include <string_view>

namespace yagi {

// The cursor's shape as the terminal had it at start, asked for with DECRQSS for DECSCUSR along
// with the other start-up queries, so that the end can give it back. A terminal that does not
// answer keeps its cursor shape untouched for the whole run: no sequence could restore it.

// DCS $ q SP q ST: the shape the cursor has now.
inline constexpr const char* kCursorShapeQuery = "\x1bP$q q\x1b\\";

// The shape in the text of an answer DCS Pv $ r text ST: "Ps SP q" with Ps 0 to 6, as DECSCUSR
// takes it. Nothing for any other text (a terminal that did not understand the request).
std::optional<int> cursorShapeOfReport(std::string_view text);

// The DECSCUSR sequence that sets shape 0 to 6 again; a plain constant, so that a signal handler
// may use it.
const char* cursorShapeSequenceOf(int shape);

}  // namespace yagi
