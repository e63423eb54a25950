/*
 * Connects the bill editors to the print library. PrintMasterData turns captions and field texts
 * into JSON, RunSetInit gets the library from the editor's UnitLibrary and passes everything to
 * its SetInit function, and StoreTemplate takes a designed template back, first into the editor's
 * own variable and then to the service.
 */
#include "module_print.h"

#include <QApplication>
#include <QWidget>
#include <stdexcept>

#include "api_reply.h"
#include "dialogs.h"
#include "json.h"
#include "lib_loader.h"
#include "u_data.h"
#include "xhttp.h"

namespace modprint {

namespace {
using SetInitFn = bool (*)(void* window, const char* templ, const char* master, const char* detail, SaveCallback onSave,
                           const char* mode, const char* help);
}

UnitLibrary::UnitLibrary() = default;
// Defined here because unique_ptr needs the complete PluginLibrary type to delete it, and the
// header only declares that class.
UnitLibrary::~UnitLibrary() = default;
bool UnitLibrary::isLoaded() const { return lib_ && lib_->isLoaded(); }
void UnitLibrary::reset() { lib_.reset(); }

PluginLibrary* UnitLibrary::ensure() {
  if (isLoaded()) return lib_.get();
  auto lib = std::make_unique<PluginLibrary>();
  // Counts attempts, failed ones included. A failure leaves lib_ unset, so the next call tries
  // again.
  ++loads_;
  if (!lib->load(QStringLiteral("quorbin.dll"))) return nullptr;
  lib_ = std::move(lib);
  return lib_.get();
}

QString PrintMasterData(const QStringList& captions, const QStringList& texts) {
  Json obj = Json::object();
  for (int i = 0; i < captions.size(); ++i) {
    QString key = captions[i];
    key.remove(QLatin1Char(' '));
    const std::string k = toStd(key);
    if (obj.contains(k)) {
      // The first slot without a caption is stored under the empty key and later ones are skipped.
      // Any other repeat throws: "Bill No" and "BillNo" both become "BillNo".
      if (k.empty()) continue;  // slots without a caption no template can name
      throw std::runtime_error("打印字段名重复：" + k);
    }
    obj[k] = toStd(i < texts.size() ? texts[i] : QString());
  }
  return dumpJsonQ(Json::array({obj}));
}

Result RunSetInit(UnitLibrary& unit, QWidget* parent, const QString& templ, const QString& master,
                  const QString& detail, SaveCallback onSave, const QString& mode) {
  PluginLibrary* lib = unit.ensure();
  if (!lib) {
    ShowMessage(parent, QStringLiteral("打印组件已损坏1"));
    return Result::NoLibrary;
  }
  auto fn = reinterpret_cast<SetInitFn>(lib->resolve("SetInit"));
  if (!fn) {
    ShowMessage(parent, QStringLiteral("打印组件已损坏2"));
    return Result::NoSetInit;
  }
  // These arrays own the bytes behind the pointers given to SetInit and must stay alive until the
  // call returns.
  const QByteArray t = templ.toUtf8(), m = master.toUtf8(), d = detail.toUtf8(), mo = mode.toUtf8(),
                   h = PrintHelpUrl().toUtf8();
  // The returned bool is not used, so Ran means that SetInit was called, not that it succeeded.
  fn(QApplication::activeWindow(), t.constData(), m.constData(), d.constData(), onSave, mo.constData(), h.constData());
  return Result::Ran;
}

QStringList UpdatePrintParams(const QString& moduleId, const QString& text) {
  return {QStringLiteral("s=Xmoban.updateprint"), QStringLiteral("fjzb=") + moduleId, QStringLiteral("mprint=") + text};
}

// A null pointer counts as an empty template. The local template and the cache change before the
// post, so they hold the new text even when there is no session or the service refuses it.
void StoreTemplate(const char* utf8, QString& unitTemplate, const std::function<void()>& clearCache) {
  const QString text = utf8 ? QString::fromUtf8(utf8) : QString();
  unitTemplate = text;
  if (clearCache) clearCache();
  if (!sysmain) return;
  PostApi(UpdatePrintParams(sysmain->curmodule, text)
              << QStringLiteral("token=") + sysmain->token << QStringLiteral("t=") + ApiTimestamp(),
          nullptr, [](const QString& reply) {
            // A reply that is no JSON object says nothing.
            const QString msg = ApiReply::read(reply).failure(ReplyTexts::standard(std::nullopt));
            if (!msg.isEmpty()) ShowMessage(nullptr, QStringLiteral("打印模板保存失败：") + msg);
          });
}

}  // namespace modprint
