#include "app/DocumentCommands.h"

#include "access/AccessCommands.h"
#include "app/CLumarexApp.h"
#include "app/CMainFrame.h"
#include "app/PrintController.h"
#include "app/ShellServices.h"
#include "document/CLumarexDoc.h"
#include "document/CommandIds.h"
#include "document/EditingCommands.h"
#include "document/PrintSettingsCommands.h"
#include "imaging/FreedesktopThumbnails.h"
#include "imaging/XmpSidecarFiles.h"
#include "printing/GalleryCommand.h"
#include "setops/CsvCommands.h"
#include "setops/MovedImagesCommand.h"
#include "setops/Scan.h"
#include "setops/SetOpsCommands.h"
#include "setops/XmpExchange.h"

#include <array>

namespace lmx {

std::span<const CommandEntry<DocumentTarget>> documentCommands()
{
    using E = CommandEntry<DocumentTarget>;
    static constexpr std::array table{
        E{cmd::Undo, [](DocumentTarget& t, int) { t.doc->OnUndoLastAction(); },
          [](const DocumentTarget& t) { return t.doc->isUndoAvailable(); },
          "CLumarexDoc::OnUndoLastAction"},
        E{cmd::SaveDefaults, [](DocumentTarget& t, int) { t.doc->OnSaveDefaults(); }, nullptr,
          "CLumarexDoc::OnSaveDefaults"},
        E{cmd::Save, [](DocumentTarget& t, int) { t.app->DoFileSave(*t.doc, false); }, nullptr,
          "CLumarexDoc::OnFileSave"},
        E{cmd::SaveAs, [](DocumentTarget& t, int) { t.app->DoFileSave(*t.doc, true); }, nullptr,
          "CLumarexDoc::OnFileSaveAs"},
        E{cmd::Close, [](DocumentTarget& t, int) { t.app->closeDocument(*t.doc); }, nullptr,
          "CLumarexDoc::OnFileClose"},
        E{cmd::SendMail, [](DocumentTarget& t, int) { t.app->sendByMail(*t.doc); },
          [](const DocumentTarget& t) { return t.app->services().mailAvailable(); },
          "CLumarexDoc::OnFileSendMail"},
        // Printing takes the final set from either pane: the preliminary set is never printed.
        E{cmd::Print,
          [](DocumentTarget& t, int) { t.app->mainFrame()->printing().OnFilePrint(*t.doc, true); },
          nullptr, "CLumarexDoc::OnFilePrint"},
        E{cmd::PrintDirect,
          [](DocumentTarget& t, int) { t.app->mainFrame()->printing().OnFilePrint(*t.doc, false); },
          nullptr, "CLumarexDoc::OnFilePrintDirect"},
        E{cmd::PrintPreview,
          [](DocumentTarget& t, int) { t.app->mainFrame()->printing().OnFilePrintPreview(*t.doc); },
          nullptr, "CLumarexDoc::OnFilePrintPreview"},
        E{cmd::PrintLayout, [](DocumentTarget& t, int) { OnPrintLayout(*t.doc); }, nullptr,
          "CLumarexDoc::OnPrintLayout"},
        E{cmd::AdvancedPrintSettings,
          [](DocumentTarget& t, int) { OnAdvancedPrintSettings(*t.doc); }, nullptr,
          "CLumarexDoc::OnAdvancedPrintSettings"},
        // Here rather than in the core: the sizes the desktop's thumbnail cache recorded come
        // from the imaging layer.
        E{cmd::FindMovedImages,
          [](DocumentTarget& t, int) {
              const FreedesktopThumbnails thumbnails;
              FindMovedImages(*t.doc, [&thumbnails](const QString& path) {
                  return thumbnails.recordedFileSize(path);
              });
          },
          [](const DocumentTarget& t) { return !t.doc->finalSet().isEmpty(); },
          "CLumarexDoc::OnFindMovedImages"},
        // Here for the same reason: the sidecars are read and written by the imaging layer.
        E{cmd::WriteFieldsToXmp,
          [](DocumentTarget& t, int) {
              const XmpFieldMapping mapping = XmpFieldMapping::load(t.doc->context().store);
              WriteFieldsToXmp(*t.doc,
                               [&mapping](bool embed) { return xmpWriter(mapping, embed); });
          },
          [](const DocumentTarget& t) { return !t.doc->finalSet().isEmpty(); },
          "CLumarexDoc::OnWriteFieldsToXmp"},
        E{cmd::ReadFieldsFromXmp,
          [](DocumentTarget& t, int) {
              ReadFieldsFromXmp(*t.doc, xmpReader(XmpFieldMapping::load(t.doc->context().store)));
          },
          [](const DocumentTarget& t) { return !t.doc->finalSet().isEmpty(); },
          "CLumarexDoc::OnReadFieldsFromXmp"},
    };
    return table;
}

std::optional<BoundCommand> documentCommand(CLumarexApp& app, CLumarexDoc& doc, int command)
{
    if (auto bound = bindCommandToCopy(documentCommands(), DocumentTarget{&app, &doc}, command))
        return bound;
    if (auto bound = bindCommand(setOpsCommands(), doc, command))
        return bound;
    if (auto bound = bindCommand(csvCommands(), doc, command))
        return bound;
    if (auto bound = bindCommand(galleryCommands(), doc, command))
        return bound;
    if (auto bound = bindCommand(settingsDialogCommands(), doc, command))
        return bound;
    return bindCommand(accessCommands(), doc, command);
}

void scanDirectoryFromBar(CLumarexDoc& doc, const QString& directory)
{
    scanChosenDirectory(doc, directory);
}

} // namespace lmx
