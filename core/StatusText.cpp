#include "core/StatusText.h"

#include "core/StringTable.h"
#include "platform/FileReason.h"
#include "platform/Utf16TextFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr QStringView kLineBreak = u"\r\n";

// A message as literal pieces, any text standing between two of them (its XXXX, YYYY and ZZZZ).
using Pieces = QStringList;

// Every message the program may write: the string table's texts, and the file error's path above
// each reason the system may give.
const std::vector<Pieces>& Messages()
{
    static const std::vector<Pieces> messages = [] {
        static const QRegularExpression placeholder(QStringLiteral("XXXX|YYYY|ZZZZ"));
        QStringList texts = CStringTable::Texts();
        for (int error = 0; error < 200; ++error)
            texts.append(QStringLiteral("XXXX\r\n") + CFileReason::Text(error));
        texts.removeDuplicates();
        std::vector<Pieces> all;
        all.reserve(std::size_t(texts.size()));
        for (const QString& text : texts)
            if (!text.isEmpty())
                all.push_back(text.split(placeholder));
        return all;
    }();
    return messages;
}

// Where `message` may end when it begins at `from` in `text`, each end followed by a line break:
// the ends are marked in `reached` as the start of what may follow (after the line break, or after a
// blank line). `breaks`: where the line breaks of `text` begin, in order.
void MarkEnds(QStringView text, const std::vector<qsizetype>& breaks, const Pieces& message, qsizetype from,
              std::vector<bool>& reached)
{
    if (!text.mid(from).startsWith(message.front()))
        return;
    qsizetype at = from + message.front().size();
    auto mark = [&](qsizetype end) {
        reached[std::size_t(end + 2)] = true;
        if (text.mid(end + 2, 2) == kLineBreak)
            reached[std::size_t(end + 4)] = true;
    };
    if (message.size() == 1) {
        if (text.mid(at, 2) == kLineBreak)
            mark(at);
        return;
    }
    // The leftmost place of each inner piece leaves the most room for the rest.
    for (qsizetype i = 1; i + 1 < message.size(); ++i) {
        const qsizetype found = text.indexOf(message[i], at);
        if (found < 0)
            return;
        at = found + message[i].size();
    }
    const QString& last = message.back();
    for (auto b = std::lower_bound(breaks.begin(), breaks.end(), at + last.size()); b != breaks.end(); ++b)
        if (text.mid(*b - last.size(), last.size()) == last)
            mark(*b);
}
} // namespace

QByteArray CStatusText::Bytes(const QString& text)
{
    return text.isEmpty() ? QByteArray() : CUtf16TextFile::Bom() + CUtf16TextFile::Encode(text);
}

bool CStatusText::MayBeAStatus(QByteArrayView bytes)
{
    if (bytes.isEmpty() || bytes == CUtf16TextFile::Bom())
        return true;
    if (bytes.size() > kMaxBytes || bytes.size() % 2 != 0 || !bytes.startsWith(CUtf16TextFile::Bom()))
        return false;
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    std::vector<qsizetype> breaks;
    for (qsizetype at = text.indexOf(kLineBreak); at >= 0; at = text.indexOf(kLineBreak, at + 1))
        breaks.push_back(at);
    if (breaks.empty() || breaks.back() != text.size() - 2)
        return false;
    // The places where a message may begin: the start, and after each message found so far.
    std::vector<bool> reached(std::size_t(text.size()) + 3, false);
    reached[0] = true;
    for (qsizetype from = 0; from < text.size(); ++from) {
        if (!reached[std::size_t(from)])
            continue;
        for (const Pieces& message : Messages())
            MarkEnds(text, breaks, message, from, reached);
    }
    return reached[std::size_t(text.size())];
}

CStatusText::SFile CStatusText::Examine(const QString& path)
{
    SFile file;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        file.exists = errno != ENOENT;
        file.mayBeAStatus = !file.exists;
        return file;
    }
    file.exists = true;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        file.dev = st.st_dev;
        file.ino = st.st_ino;
        file.size = st.st_size;
        file.modified = st.st_mtim;
        QByteArray bytes;
        if (st.st_size <= kMaxBytes) {
            bytes.resize(qsizetype(st.st_size));
            qsizetype got = 0;
            while (got < bytes.size()) {
                const ssize_t n = ::read(fd, bytes.data() + got, std::size_t(bytes.size() - got));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                got += n;
            }
            file.mayBeAStatus = got == bytes.size() && MayBeAStatus(bytes);
        }
    }
    ::close(fd);
    return file;
}
