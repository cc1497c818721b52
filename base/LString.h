#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The program's byte string. Any byte may occur in it, including 0; positions
// are 1-based. Text is bytes of the program's code page (CodePage).
// A terminating 0 byte is always kept after the last byte, outside Length().
class LString {
public:
    LString() noexcept { Reset(); }
    LString(const LString& other);
    LString(LString&& other) noexcept;
    LString(const char* bytes, int count);
    LString(const char* text); // NOLINT(google-explicit-constructor): text literals
    explicit LString(std::string_view bytes);
    explicit LString(char ch);
    LString(char ch, int count);
    explicit LString(bool value);
    explicit LString(int value);
    explicit LString(unsigned value);
    explicit LString(long long value);
    ~LString();

    static LString Hex(unsigned value, int digits);

    LString& operator=(const LString& other);
    LString& operator=(LString&& other) noexcept;
    LString& operator=(const char* text);
    LString& operator=(char ch);
    void Assign(const char* bytes, int count);

    int Length() const { return FLength; }
    bool IsEmpty() const { return FLength == 0; }
    void Clear();
    // Makes room for `n` bytes without changing the contents.
    void Reserve(int n);

    // Byte at 1-based `pos`.
    char operator[](int pos) const;
    // Unchecked access to the raw bytes (0-based).
    const char* Data() const { return FBuf; }
    char* MutableData() { return FBuf; }
    const char* c_str() const { return FBuf; }
    std::string_view View() const { return {FBuf, static_cast<size_t>(FLength)}; }
    operator std::string_view() const { return View(); } // NOLINT
    std::string ToStdString() const { return std::string(FBuf, FLength); }
    // Sets the length after writing into MutableData(); n <= capacity.
    void SetLength(int n);

    bool operator==(const LString& other) const { return View() == other.View(); }
    bool operator!=(const LString& other) const { return !(*this == other); }
    bool operator==(const char* text) const { return View() == std::string_view(text); }
    bool operator!=(const char* text) const { return !(*this == text); }
    static int Compare(const LString& a, const LString& b);
    bool Contains(char ch) const;

    LString operator+(const LString& other) const;
    LString operator+(const char* text) const;
    LString operator+(char ch) const;
    friend LString operator+(const char* text, const LString& s);
    LString& operator+=(char ch);
    LString& operator+=(bool value);
    LString& operator+=(const LString& other);
    LString& operator+=(std::string_view bytes);
    LString& operator+=(const char* text);
    LString& operator+=(int value);
    void Append(const char* bytes, int count);

    // Search.
    int Pos(const LString& sub) const;
    int Find(const LString& sub, int start, bool caseSensitive = true) const;
    int FindFirstOf(const char* set, int start) const;
    int FindFirstOfUnquoted(const char* set, int start) const;
    int SkipChars(const char* set, int start) const;
    LString Before(char ch) const;
    int LineStart(int pos) const;
    int LineBreaks(int n) const;

    // Editing.
    LString SubString(int pos, int count) const;
    void Delete(int pos, int count);
    void Replace(int begin, int count, const LString& text);
    LString TrimLeft() const;
    LString TrimRight() const;
    LString Trim() const;
    LString TrimLeftBlanks() const;
    void CollapseSpaces();
    void ControlsToSpaces();
    void Unquote();
    LString UpperCase() const;
    LString LowerCase() const;
    void Recode(const LString& table);

    // Fields between separators.
    int FieldCount(char ch) const;
    int FieldCount(const LString& sep) const;
    LString Field(char ch, int index) const;
    LString Field(const LString& sep, int index) const;
    LString Fields(char ch, int first, int last) const;
    LString Fields(const LString& sep, int first, int last) const;
    LString FieldsPadded(char ch, int first, int last) const;

    // Numbers. Digit runs beyond the type's range saturate.
    int ToInt() const;
    unsigned ToUInt() const;
    bool IsInt() const;
    bool ToBool() const { return ToInt() != 0; }

    // Packed list: items, each a 16-bit little-endian length and its bytes.
    // AppendItem refuses (returns false, appends nothing) an item of 65536
    // bytes or more, whose length the format cannot hold.
    static constexpr int MaxItemLength = 65535;
    bool AppendItem(const LString& item);
    LString Item(int index) const;
    LString FirstItem() const;
    LString Items(int first, int last) const;
    int ItemCount() const;

private:
    static constexpr int LocalCapacity = 15;

    void Reset() noexcept {
        FBuf = FLocal;
        FLength = 0;
        FCapacity = LocalCapacity;
        FLocal[0] = 0;
    }
    bool IsLocal() const { return FBuf == FLocal; }
    void ReleaseHeap() noexcept;
    // Takes the bytes of `other` (this holds none) and leaves it empty.
    void TakeFrom(LString& other) noexcept;
    void Grow(int n);

    char* FBuf;
    int32_t FLength;
    int32_t FCapacity; // bytes usable, not counting the terminator
    char FLocal[LocalCapacity + 1];
};
