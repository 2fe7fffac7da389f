// Fuzz target: picture bytes as stored in a catalogue, decoded at full size and for a view.
#include "catalogue/PictureCodec.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QSize>

#include <cstddef>
#include <cstdint>

namespace {

void ignoreMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "pictures_fuzzer";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = [] {
        qInstallMessageHandler(ignoreMessage);
        return new QCoreApplication(argc, argv);
    }();
    Q_UNUSED(app);

    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QImage shown = PictureCodec::decode(bytes, QSize(100, 135));
    if (!shown.isNull() && shown.size() != QSize(100, 135))
        __builtin_trap();
    PictureCodec::decode(bytes);
    return 0;
}
