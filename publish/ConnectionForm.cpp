/*
 * Moves connection settings between an FTP_Params record and the text and flags of the dialog.
 * FromParams fills the form; Accept checks it, works on a copy of the record and assigns the copy
 * back only after the checks pass. A refused form therefore leaves the record as it was.
 */
#include "publish/ConnectionForm.h"

#include "base/Errors.h"
#include "common/MessageFormat.h"
#include "common/Messages.h"
#include "common/UiHost.h"
#include "html/Charset.h"

namespace {

// An empty field 4 or 5 reads as the default, as in a stored record.
int NumberOr(const LString& text, int ifZero) {
    const int value = text.ToInt();
    return value == 0 ? ifZero : value;
}

// Returns true when the value was refused, after showing the warning. Blanks alone count as empty,
// but the value itself is not trimmed.
bool RefuseEmpty(const LString& value, const char* labelKey) {
    if (!value.Trim().IsEmpty())
        return false;
    UserInterface().ShowMessage(UiHost::BoxKind::Warning, FormatMes(28, MesName(labelKey)));
    return true;
}

} // namespace

std::vector<LString> CharsetChoices() {
    std::vector<LString> choices = {MesName("None")};
    for (const LString& name : CharsetNames())
        choices.push_back(name);
    return choices;
}

ConnectionForm ConnectionForm::FromParams(const FTP_Params& params) {
    ConnectionForm form;
    form.Description = params.Description;
    form.Server = params.Server;
    form.UserName = params.UserName;
    form.Port = LString(params.Port);
    form.Timeout = LString(params.Timeout);
    form.UseProxy = params.UseProxy;
    form.ProxyServer = params.ProxyServer;
    form.ProxyPort = LString(params.ProxyPort);
    form.KeepPassword = params.KeepPassword;
    form.BindToComputer = params.BindToComputer;
    form.RemoteDirectory = params.RemoteDirectory;
    form.ClearDirectory = params.ClearDirectory;
    form.RecodeChoices = CharsetChoices();
    form.RecodeIndex = 0;
    // Starts at 1 because item 0 is "None", which is not a charset name and must not match one.
    for (size_t i = 1; i < form.RecodeChoices.size(); ++i)
        if (!params.RecodeCharset.IsEmpty() && form.RecodeChoices[i] == params.RecodeCharset)
            form.RecodeIndex = static_cast<int>(i);
    form.RecodeHtml = params.RecodeHtml;
    form.RecodeText = params.RecodeText;
    form.RequireTls = params.RequireTls;
    return form;
}

bool ConnectionForm::Accept(FTP_Params& params) const {
    // The || chain stops at the first empty field, so the user sees one warning at a time.
    if (RefuseEmpty(Description, "Description") || RefuseEmpty(Server, "FTPServer") ||
        RefuseEmpty(UserName, "Name"))
        return false;
    // Starting from a copy keeps those fields of the record that the form has no control for.
    FTP_Params result = params;
    result.Description = Description;
    result.Server = Server;
    result.UserName = UserName;
    result.Port = NumberOr(Port, 21);
    result.Timeout = NumberOr(Timeout, 60);
    result.UseProxy = UseProxy;
    result.ProxyServer = ProxyServer;
    // No default is put in here, unlike the two numbers above; a 0 goes to CheckFtpParams as it
    // is.
    result.ProxyPort = ProxyPort.ToInt();
    try {
        CheckFtpParams(result);
    } catch (const Exception& error) {
        UserInterface().ShowMessage(UiHost::BoxKind::Warning, error.Message());
        return false;
    }

    // Looks at the record as it was before editing: a password counts as kept if it lies in the
    // secret store or in scrambled form.
    const bool keptBefore = params.KeepPassword &&
                            (params.PasswordInSecretStore || !params.ScrambledPassword.IsEmpty());
    // Keep holds only if there is something to keep. With Keep chosen, nothing typed and no
    // earlier password, the record falls back to asking; with an earlier password, the copied
    // fields stay untouched.
    if (KeepPassword && (!Password.IsEmpty() || keptBefore)) {
        result.KeepPassword = true;
        if (!Password.IsEmpty())
            result.Password = Password;
    } else {
        result.KeepPassword = false;
        result.Password.Clear();
    }
    result.BindToComputer = BindToComputer;
    result.RemoteDirectory = RemoteDirectory;
    result.ClearDirectory = ClearDirectory;
    // Item 0 and an index outside the list both store an empty name, which FromParams shows as
    // "None".
    result.RecodeCharset = RecodeIndex > 0 && RecodeIndex < static_cast<int>(RecodeChoices.size())
                               ? RecodeChoices[static_cast<size_t>(RecodeIndex)]
                               : LString();
    result.RecodeHtml = RecodeHtml;
    result.RecodeText = RecodeText;
    result.RequireTls = RequireTls;
    params = result;
    return true;
}
