#pragma once

#include "engine/Device.h"
#include "platform/FileSystem.h"

// A disk file opened by the O command.
class DeviceFile : public Device {
public:
    // Opens the file (a relative path against the current folder); raises
    // MError 6 when that fails.
    DeviceFile(const LString& path, int access, platform::Creation creation, int share);
    ~DeviceFile() override;

    // Save style: 1 LF, 2 CR, anything else CR LF.
    void SetLineEnd(int saveStyle);
    // The character set the file is in: no recoding for an empty name or the
    // configuration's CharSet, else the set's ".chs" table of the program
    // folder (none when it is missing or unreadable).
    void SetCharacterSet(const LString& name);

    // Raises MError 6 when the write fails.
    void Write(std::string_view text) override;
    void NewLine() override;
    // Raises MError 6 on a read error, 16 for a line over the size limit.
    LString Read(bool oneCharacter) override;
    bool AtEnd() const override { return FAtEnd; }
    // Closes the file; false when the close failed.
    bool Finish() noexcept override;

private:
    LString ReadLine();
    LString ReadCharacter();
    [[noreturn]] static void Fail();

    platform::File FFile;
    bool FAtEnd = false;
    LString FLineEnd = "\r\n";
    LString FReadTable;
    LString FWriteTable;
};
