// Opens the editor window of a recording folder, as the application does:
//   show_editor FOLDER [--dark] [--sheet] [--export-to FILE]
// --dark uses a dark palette; --sheet opens the export sheet once the take
// is loaded; --export-to starts an export into FILE without the save dialog.
#include <QApplication>
#include <QPalette>
#include <QStyleFactory>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "editor-ui/export_sheet.h"
#include "editor-ui/preview_window.h"
#include "editor/preview_model.h"
#include "ui/wide_button.h"

namespace {

QPalette darkPalette() {
  QPalette palette;
  const QColor window(0x26, 0x26, 0x28);
  const QColor base(0x1e, 0x1e, 0x20);
  const QColor text(0xea, 0xea, 0xea);
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Base, base);
  palette.setColor(QPalette::AlternateBase, window);
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::Button, QColor(0x34, 0x34, 0x37));
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::Highlight, QColor(0x0a, 0x84, 0xff));
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::ToolTipBase, window);
  palette.setColor(QPalette::ToolTipText, text);
  palette.setColor(QPalette::PlaceholderText, QColor(0x80, 0x80, 0x80));
  return palette;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::filesystem::path folder;
  bool dark = false;
  bool sheet = false;
  std::optional<std::filesystem::path> exportTo;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--dark") {
      dark = true;
    } else if (arg == "--sheet") {
      sheet = true;
    } else if (arg == "--export-to" && i + 1 < argc) {
      exportTo = argv[++i];
    } else if (!arg.starts_with("--") && folder.empty()) {
      folder = std::string(arg);
    } else {
      std::fprintf(stderr, "usage: show_editor FOLDER [--dark] [--sheet] [--export-to FILE]\n");
      return 2;
    }
  }
  if (folder.empty()) {
    std::fprintf(stderr, "usage: show_editor FOLDER [--dark] [--sheet] [--export-to FILE]\n");
    return 2;
  }
  if (dark) {
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setPalette(darkPalette());
  }

  brimlet::PreviewWindowServices services;
  if (exportTo) {
    services.exportServices.chooseOutputFile =
        [file = *exportTo](const brimlet::SaveDialogRequest&) { return std::optional(file); };
    services.exportServices.afterExport = [] { return brimlet::AppSettings::AfterExport::nothing; };
  }
  brimlet::PreviewWindow window(folder, std::move(services));
  window.resize(1280, 760);
  window.show();
  QObject::connect(&window.model(), &brimlet::PreviewModel::loadFinished, &window, [&] {
    if (!window.model().player()) return;
    if (sheet || exportTo) window.openExport();
    if (exportTo && window.exportSheet()) window.exportSheet()->exportButton()->click();
  });
  return app.exec();
}
