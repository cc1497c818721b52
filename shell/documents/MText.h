#pragma once

#include "base/LString.h"
#include "editor/TextFileFormat.h"
#include "platform/FileSystem.h"
#include "project/DocumentRules.h"

#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class TFormMain;
class TLEdit;

// The user chose not to overwrite a file changed by another program; the
// command that saved ends quietly.
class ESaveCancelled : public Exception {
public:
    ESaveCancelled() : Exception(LString()) {}
};

// One open document: a tab page of the main window holding one editor.
// FileName is the name the application uses (relative to the project
// folder, absolute, or "%name" for the library folder); the file is read
// and written at DocumentPath(FileName). A file is loaded only when its
// bytes are text; it is saved safely, the old file kept as ".bak".
class MText : public QWidget {
    Q_OBJECT

public:
    ~MText() override;

    // Creates the document of the class the path's kind calls for, loads it
    // and shows it as the active page. "*.ext" asks for an untitled document
    // named at once by Save As. None when that was cancelled. Raises the
    // error that kept the file from loading (NotTextError for a file that is
    // not text).
    static MText* Create(TFormMain& main, const LString& path);

    LString FileName;
    // When the document was opened, later when its text last changed.
    platform::FileTime ChangeTime;
    // The file's time at the last load or save, and whether it was found gone.
    DocumentFileState FileState;
    TLEdit* Editor = nullptr;
    LString Filter;
    LString DefaultExt;

    virtual void TextChanged();
    virtual void SelectionChanged();
    virtual LString GetFilter() const { return Filter; }
    virtual LString GetDefaultExt() const { return DefaultExt; }
    virtual LString GetTypeName() const = 0;
    virtual void Activate(bool on) = 0;
    virtual DocumentKind Kind() const = 0;

    // The file's full path.
    LString FullPath() const { return DocumentPath(FileName); }
    bool IsModified() const;
    // Writes the file; raises on failure (the old file stays as it was).
    // A file another program changed since it was loaded is overwritten only
    // after a Yes to the question (else ESaveCancelled).
    void Save();
    // Asks for a name and saves; false when cancelled.
    bool SaveAs();
    // Loads the file again (after it changed on disk).
    void Reload();
    // Stores the editor state in the project entry and saves when modified.
    bool StoreState();
    // Yes, No or Cancel (MessageBoxFlags ids) to "save the changes to".
    static int AskSaveChanges(const LString& fileName);

    // The activation of the page: Save state, status panels, commands.
    void Activated();
    void RefreshStatus();
    // Applies TabSize, EditFont and EditFontSize.
    void ApplySettings();
    LString SelectedText() const;
    void ReplaceSelection(const LString& before, const LString& middle, const LString& after);
    // Searches from `start`; selects the match and activates the page.
    bool FindText(int start, const LString& text, bool matchCase);

protected:
    explicit MText(TFormMain& main);
    virtual TLEdit* CreateEditor();
    // Text bytes as read from the file, before they reach the editor.
    virtual void Decode(LString& bytes) {}
    // Just before the editor writes the file.
    virtual void PrepareSave() {}
    // Construction after the object exists (virtual calls work); false when
    // the document ended without a name.
    bool Construct(const LString& path);
    void Load();
    void UpdateCaption();

    TFormMain& FMain;

private:
    bool FLoaded = false; // the file was read once (so a missing file is a vanished one)
};

// A macro source.
class MTextZIMRA : public MText {
    Q_OBJECT
public:
    explicit MTextZIMRA(TFormMain& main) : MText(main) {}
    void TextChanged() override;
    LString GetFilter() const override;
    LString GetDefaultExt() const override { return "ZMT"; }
    LString GetTypeName() const override;
    void Activate(bool on) override;
    DocumentKind Kind() const override { return DocumentKind::Zimra; }

protected:
    TLEdit* CreateEditor() override;
};

// An HTML page, edited in the program's character set and stored in the set
// its META declaration names.
class MTextHTML : public MText {
    Q_OBJECT
public:
    explicit MTextHTML(TFormMain& main);
    LString DeclaredCharset;
    LString GetTypeName() const override { return "HTML"; }
    void Activate(bool on) override;
    DocumentKind Kind() const override { return DocumentKind::Html; }

protected:
    TLEdit* CreateEditor() override;
    void Decode(LString& bytes) override;
    void PrepareSave() override;
};

// A module.
class MTextRM : public MText {
    Q_OBJECT
public:
    explicit MTextRM(TFormMain& main) : MText(main) {}
    void TextChanged() override;
    LString GetFilter() const override;
    LString GetDefaultExt() const override { return "RM"; }
    LString GetTypeName() const override;
    void Activate(bool on) override;
    DocumentKind Kind() const override { return DocumentKind::Module; }
};

// A text file.
class MTextTXT : public MText {
    Q_OBJECT
public:
    explicit MTextTXT(TFormMain& main);
    LString GetDefaultExt() const override { return DefaultExt.IsEmpty() ? "TXT" : DefaultExt; }
    LString GetTypeName() const override;
    void Activate(bool on) override;
    DocumentKind Kind() const override { return DocumentKind::Text; }
};

// A style sheet.
class MTextCSS : public MText {
    Q_OBJECT
public:
    explicit MTextCSS(TFormMain& main) : MText(main) {}
    LString GetFilter() const override;
    LString GetDefaultExt() const override { return "CSS"; }
    LString GetTypeName() const override;
    void Activate(bool on) override;
    DocumentKind Kind() const override { return DocumentKind::Css; }
};
