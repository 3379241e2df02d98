#include "core/StatusText.h"

#include "core/StringTable.h"
#include "platform/FileReason.h"
#include "platform/Utf16TextFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <optional>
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

// The places in a text where one message may end, each followed by a line break: the places after
// that line break (or after a blank line) are where the next message may begin. Each message's
// pieces are looked for once per text, not once per place: the places are asked in order.
class CEnds {
public:
    CEnds(QStringView text, const std::vector<Pieces>& messages) : m_text(text), m_messages(messages)
    {
        for (qsizetype at = text.indexOf(kLineBreak); at >= 0; at = text.indexOf(kLineBreak, at + 1))
            m_breaks.push_back(at);
        m_found.resize(messages.size());
        m_lastEnds.resize(messages.size());
    }
    const std::vector<qsizetype>& Breaks() const { return m_breaks; }

    // Marks in `reached` where what follows message `m`, begun at `from`, may begin.
    void Mark(std::size_t m, qsizetype from, std::vector<bool>& reached)
    {
        const Pieces& message = m_messages[m];
        if (!m_text.mid(from).startsWith(message.front()))
            return;
        qsizetype at = from + message.front().size();
        if (message.size() == 1) {
            if (m_text.mid(at, 2) == kLineBreak)
                MarkAfter(at, reached);
            return;
        }
        // The leftmost place of each inner piece leaves the most room for the rest.
        for (qsizetype i = 1; i + 1 < message.size(); ++i) {
            const qsizetype found = Find(m, i, at);
            if (found < 0)
                return;
            at = found + message[i].size();
        }
        const std::vector<qsizetype>& ends = LastEnds(m);
        for (auto b = std::lower_bound(ends.begin(), ends.end(), at + message.back().size()); b != ends.end(); ++b)
            MarkAfter(*b, reached);
    }

private:
    void MarkAfter(qsizetype end, std::vector<bool>& reached) const
    {
        reached[std::size_t(end + 2)] = true;
        if (m_text.mid(end + 2, 2) == kLineBreak)
            reached[std::size_t(end + 4)] = true;
    }
    // The first place of piece `i` of message `m` at or after `from`, or -1.
    qsizetype Find(std::size_t m, qsizetype i, qsizetype from)
    {
        std::vector<SFound>& found = m_found[m];
        if (found.empty())
            found.resize(std::size_t(m_messages[m].size()));
        SFound& f = found[std::size_t(i)];
        if (f.searched && from >= f.from && (f.at < 0 || f.at >= from))
            return f.at;
        f = {true, from, m_text.indexOf(m_messages[m][i], from)};
        return f.at;
    }
    // The line breaks that the last piece of message `m` stands right before.
    const std::vector<qsizetype>& LastEnds(std::size_t m)
    {
        std::optional<std::vector<qsizetype>>& ends = m_lastEnds[m];
        if (!ends) {
            const QString& last = m_messages[m].back();
            ends.emplace();
            for (const qsizetype b : m_breaks)
                if (b >= last.size() && m_text.mid(b - last.size(), last.size()) == last)
                    ends->push_back(b);
        }
        return *ends;
    }

    struct SFound {
        bool searched = false;
        qsizetype from = 0;
        qsizetype at = -1;
    };
    QStringView m_text;
    const std::vector<Pieces>& m_messages;
    std::vector<qsizetype> m_breaks;
    std::vector<std::vector<SFound>> m_found;
    std::vector<std::optional<std::vector<qsizetype>>> m_lastEnds;
};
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
    const std::vector<Pieces>& messages = Messages();
    CEnds ends(text, messages);
    if (ends.Breaks().empty() || ends.Breaks().back() != text.size() - 2)
        return false;
    // The places where a message may begin: the start, and after each message found so far.
    std::vector<bool> reached(std::size_t(text.size()) + 3, false);
    reached[0] = true;
    for (qsizetype from = 0; from < text.size(); ++from) {
        if (!reached[std::size_t(from)])
            continue;
        for (std::size_t m = 0; m < messages.size(); ++m)
            ends.Mark(m, from, reached);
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
