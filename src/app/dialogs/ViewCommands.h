#pragma once
// The Qt side of the report view's Add Line and Copy: the open-file dialog and message boxes of
// Add Line over the view's window, and the page image put on the system clipboard as an image,
// which word processors and image editors paste.

#include "dialogs/AddLine.h"
#include "platform/DrawSurface.h"

class CVorlaneView;
class QWidget;

class FileDialogAddLineUi : public AddLineUi {
public:
    explicit FileDialogAddLineUi(QWidget* parent) : m_pParent(parent) {}
    int MessageBox(const std::string& text, const std::string& title, MessageButtons buttons,
                   MessageKind kind) override;
    FileDialogResult GetOpenFileName(const std::string& defaultExtension,
                                     const std::string& initialFile, const std::string& filter,
                                     std::string& path) override;

private:
    QWidget* m_pParent;
};

// Copy: the page image (RenderPageCopy) on the clipboard. `client` is the view window's
// client area.
void CopyPageToClipboard(CVorlaneView& view, const SurfaceRect& client);
