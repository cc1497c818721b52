#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

// One updating line at the bottom of a terminal: the progress of a job, with
// the lines that matter printed above it. The line is drawn at most ten
// times a second; a text shown in between waits for the next drawing.
class StatusLine {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using Sink = std::function<void(std::string_view bytes)>;
    using Width = std::function<int()>;

    // `width` gives the terminal's width in columns when the line is drawn;
    // the text is cut to one column less so that the cursor stays on the
    // line. An empty clock is the steady clock.
    StatusLine(Sink sink, Width width, Clock clock = {});
    StatusLine(const StatusLine&) = delete;
    StatusLine& operator=(const StatusLine&) = delete;

    static constexpr std::chrono::milliseconds Interval{100};

    // The status text (one line; control characters are shown as spaces).
    void Show(std::string_view text);
    // A whole line (without its line feed) printed above the status line.
    void Print(std::string_view line);
    // Removes the status line and forgets its text.
    void Clear();

private:
    void DrawIfDue();
    void Draw();

    Sink FSink;
    Width FWidth;
    Clock FClock;
    std::string FText;
    bool FDrawn = false; // the line is on the screen
    bool FShown = false; // the screen shows FText
    bool FEverDrawn = false;
    std::chrono::steady_clock::time_point FLastDraw;
};

// The text cut to at most `columns` characters (UTF-8 sequences count as
// one), with control characters as spaces.
std::string FitToColumns(std::string_view text, int columns);
