/*
 * Runs an installer program that leaves a new vocabulary in Voc.tmp, and puts that file in the
 * place of Voc.dat. InstallDictionary finds and checks the installer, asks the user, waits for the
 * program and, if wanted, folds the old vocabulary into Voc.tmp through MergeVocabularies. Up to
 * the swap of the files Voc.dat stays untouched, so each earlier way out leaves the old dictionary
 * in use. After the swap the vocabulary is reloaded and a record is added to Files.lst.
 */
#include "editor/DictionaryInstall.h"

#include "base/CodePage.h"
#include "base/Errors.h"
#include "base/TextLines.h"
#include "common/Config.h"
#include "common/FileHelpers.h"
#include "common/MessageBoxes.h"
#include "common/MessageFormat.h"
#include "common/Messages.h"
#include "common/UiHost.h"
#include "editor/Vocabulary.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

LString InProgramDir(const char* name) {
    return platform::JoinPath(ProgramDir(), name);
}

LString Shown(const LString& path) {
    return LString(CodePage::Current().FromUtf8(platform::NativePath(path)));
}

// An ELF program or a script that names its interpreter.
bool LooksLikeProgram(const LString& path) {
    platform::File file;
    if (!file.OpenForReading(path))
        throw EDos(path);
    char head[4] = {};
    const long n = platform::ReadFull(file.Fd(), head, sizeof head);
    if (n < 0)
        throw EDos(path);
    // Just the bytes really read are compared, so an empty or very short file fails both tests
    // instead of raising. The ELF literal is split because E is a hex digit and would otherwise be
    // read as part of the \x7f escape.
    const std::string_view bytes(head, static_cast<size_t>(n));
    return bytes.starts_with("\x7f"
                             "ELF") ||
           bytes.starts_with("#!");
}

std::vector<LString> Lines(const LString& text) {
    std::vector<LString> lines;
    Engine::ForEachNonEmptyLine(text.View(),
                                [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

bool IsCharsLine(const LString& line) {
    return EqualNoCase(line.View().substr(0, 6), "chars=");
}

LString CharsOf(const std::vector<LString>& lines) {
    for (const LString& line : lines)
        if (IsCharsLine(line))
            return LString(line.View().substr(6));
    return LString();
}

void AppendFileRecord() {
    const LString path = InProgramDir("Voc.dat");
    platform::FileInfo info;
    if (!platform::Stat(path, info))
        throw EDos(path);
    const platform::DateTime t = platform::ToDateTime(info.writeTime, true);
    char stamp[16];
    // Two digits for each field, day first, make 12 characters, which fit the buffer with their
    // terminator.
    std::snprintf(stamp, sizeof stamp, "%02d%02d%02d%02d%02d%02d", t.day, t.month, t.year % 100,
                  t.hour, t.minute, t.second);
    const LString listPath = InProgramDir("Files.lst");
    LString list;
    if (platform::Exists(listPath) && !platform::ReadWholeFile(listPath, list))
        throw EDos(listPath);
    // A last line without a line break gets one, or the new record would run on in the same line.
    if (!list.IsEmpty() && !list.View().ends_with('\n'))
        list += "\r\n";
    list += LString("Voc.dat*") + LString(static_cast<long long>(info.size)) + "*" + stamp + "\r\n";
    if (!platform::WriteFileAtomic(listPath, list.View()))
        throw EDos(listPath);
}

} // namespace

LString MergeVocabularies(const LString& installed, const LString& fresh) {
    const std::vector<LString> old = Lines(installed);
    const std::vector<LString> added = Lines(fresh);
    std::vector<LString> all;
    for (const std::vector<LString>* part : {&old, &added})
        for (const LString& line : *part)
            if (!IsCharsLine(line))
                all.push_back(line);
    // Lines equal but for case are ordered by their bytes, which puts identical lines side by
    // side. std::unique removes neighbours alone, so without this second key a duplicate could
    // survive between case variants.
    std::sort(all.begin(), all.end(), [](const LString& a, const LString& b) {
        const int order = CompareNoCase(a.View(), b.View());
        return order != 0 ? order < 0 : a.View() < b.View();
    });
    all.erase(std::unique(all.begin(), all.end()), all.end());
    // The first "chars=" line of each text counts. The letters are joined as they are: "ab" from
    // the fresh text and "bc" from the installed one give "chars=abbc".
    LString result = LString("chars=") + CharsOf(added) + CharsOf(old) + "\r\n";
    for (const LString& line : all)
        result += line + "\r\n";
    return result;
}

bool InstallDictionary(const std::function<LString()>& pickFile,
                       const std::function<void()>& keepAlive) {
    LString installer = InProgramDir("ZIMRAVoc.dat");
    if (!platform::Exists(installer)) {
        installer = pickFile();
        if (installer.IsEmpty())
            return false;
    }
    installer = platform::AbsoluteProgramPath(installer);
    if (!LooksLikeProgram(installer)) {
        ErrorBox(FormatMes(MesName("DictNotProgram"), Shown(installer)));
        return false;
    }
    if (!AskYesNo(FormatMes(MesName("DictRun"), Shown(installer)), false))
        return false;

    const LString tmp = InProgramDir("Voc.tmp");
    const LString dat = InProgramDir("Voc.dat");
    const LString bak = InProgramDir("Voc.bak");
    // A Voc.tmp left from an earlier run must go first, since its presence after the run is the
    // sign that the installer delivered.
    if (!platform::DeleteFile(tmp))
        throw EDos(tmp);
    platform::Process process = StartProgram(installer, LString(), ProgramDir());
    WaitForProcess(process, keepAlive);
    if (!platform::Exists(tmp)) {
        ErrorBox(77);
        return false;
    }
    if (platform::Exists(dat)) {
        using namespace MessageBoxFlags;
        const int answer =
            UserInterface().MessageBox(Mes(78), ProgramTitle(), YesNoCancel | IconQuestion);
        if (answer == IdCancel) {
            platform::DeleteFile(tmp);
            InfoBox(81);
            return false;
        }
        if (answer == IdYes) {
            LString installed, fresh;
            if (!platform::ReadWholeFile(dat, installed))
                throw EDos(dat);
            if (!platform::ReadWholeFile(tmp, fresh))
                throw EDos(tmp);
            // The merged text goes back into Voc.tmp, so the swap below is the same for merging
            // and for replacing.
            if (!platform::WriteFileAtomic(tmp, MergeVocabularies(installed, fresh).View()))
                throw EDos(tmp);
        }
    }
    const bool hadOld = platform::Exists(dat);
    if (hadOld && !platform::ReplaceFile(dat, bak))
        throw EDos(dat + " -> " + bak);
    if (!platform::ReplaceFile(tmp, dat)) {
        // The error number is taken before the old file is put back, because that call may change
        // it.
        const int error = platform::LastError();
        if (hadOld)
            platform::ReplaceFile(bak, dat);
        throw EDos(error, tmp + " -> " + dat);
    }
    // Both calls come after the swap, so whatever they read from Voc.dat is the new vocabulary.
    VocUnload();
    VocReady();
    AppendFileRecord();
    InfoBox(79);
    return true;
}
