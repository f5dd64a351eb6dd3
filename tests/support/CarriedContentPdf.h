#pragma once
// A small PDF that carries one of everything a tool must keep: a form field,
// a comment, a link, an outline, an attachment, page labels, metadata, a
// crop box, a turned page and an empty stream; and its protected copies made
// by qpdf, to check outputs the way another reader sees them.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>

namespace davu::test {

// Page 1 (595×842) holds the field, the comment and the link; page 2 is
// turned 90°; page 3 has a 595×420 media box cropped to [20 20 575 400]
// (555×380 shown), an empty (filtered) content stream and a black square at the origin
// of which the crop box shows 80×80 points. Page 2 also draws a long run of
// "q Q" stored without compression, which any compressor shrinks.
inline QByteArray carriedContentPdf()
{
    const QByteArray page3Square = "0 g 0 0 100 100 re f\n";
    const QList<QByteArray> objects = {
        // 1 catalog
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [6 0 R] /DA (/F1 12 Tf 0 g) >> /Outlines 8 0 R"
        " /Names << /EmbeddedFiles << /Names [(note.txt) 10 0 R] >> >> /PageLabels << /Nums [0 << /S /r >>] >> >>",
        // 2 page tree
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
        // 3 page 1
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 12 0 R"
        " /Resources << /Font << /F1 14 0 R >> >> /Annots [6 0 R 7 0 R 13 0 R] >>",
        // 4 page 2, turned
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Rotate 90 /Contents [15 0 R 19 0 R]"
        " /Resources << /Font << /F1 14 0 R >> >> >>",
        // 5 page 3, cropped
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 420] /CropBox [20 20 575 400] /Contents [16 0 R 17 0 R] >>",
        // 6 form field and its widget
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (Name) /V (Ada) /Rect [72 600 272 624] /P 3 0 R /F 4"
        " /DA (/F1 12 Tf 0 g) >>",
        // 7 comment
        "<< /Type /Annot /Subtype /Text /Rect [400 700 420 720] /Contents (Check this) /F 4 >>",
        // 8 outline
        "<< /Type /Outlines /First 9 0 R /Last 9 0 R /Count 1 >>",
        // 9 outline entry
        "<< /Title (Start) /Parent 8 0 R /Dest [3 0 R /Fit] >>",
        // 10 attachment
        "<< /Type /Filespec /F (note.txt) /UF (note.txt) /EF << /F 11 0 R >> >>",
        // 11 attached file
        "stream:<< /Type /EmbeddedFile >>:attached words\n",
        // 12 page 1 content
        "stream:<< >>:BT /F1 24 Tf 72 700 Td (First page) Tj ET\n",
        // 13 link
        "<< /Type /Annot /Subtype /Link /Rect [72 500 272 520] /Border [0 0 0] /A << /S /URI /URI (https://example.org/) >> >>",
        // 14 font
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        // 15 page 2 content
        "stream:<< >>:BT /F1 24 Tf 72 700 Td (Second page) Tj ET\n",
        // 16 empty content stream, filtered as many producers write one
        "stream:<< /Filter /FlateDecode >>:",
        // 17 page 3 content
        "stream:<< >>:" + page3Square,
        // 18 document information
        "<< /Title (Carried content) /Author (Tools) >>",
        // 19 page 2's long, uncompressed content
        "stream:<< >>:" + QByteArray("q Q\n").repeated(6000),
    };
    QByteArray out = "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n";
        const QByteArray& body = objects[i];
        if (body.startsWith("stream:")) {
            const qsizetype split = body.indexOf(':', 7);
            QByteArray dict = body.mid(7, split - 7);
            const QByteArray data = body.mid(split + 1);
            dict.chop(2);
            out += dict + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream";
        } else {
            out += body;
        }
        out += "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R /Info 18 0 R"
           " /ID [<0123456789abcdef0123456789abcdef> <0123456789abcdef0123456789abcdef>] >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

namespace carried {
// Runs `program`; its exit code (-1 when it did not finish) and merged output.
// (Kept apart from ExternalTools.h, whose names the tool tests use otherwise.)
inline int run(const QString& program, const QStringList& args, QByteArray* output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForFinished(-1))
        return -1;
    if (output)
        *output = process.readAll();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}
} // namespace carried

// The protected forms of the fixture, made by qpdf.
enum class Protection { R4, R6ObjectStreams, OwnerRestricted };

constexpr const char* carriedUserPassword = "user-pw";
constexpr const char* carriedOwnerPassword = "owner-pw";

inline const char* protectionName(Protection protection)
{
    switch (protection) {
    case Protection::R4: return "R4";
    case Protection::R6ObjectStreams: return "R6 with object streams";
    case Protection::OwnerRestricted: return "owner-restricted";
    }
    return "";
}

// The password a user types to open it: none for the owner-restricted copy.
inline QString typedPassword(Protection protection)
{
    return protection == Protection::OwnerRestricted ? QString() : QString::fromLatin1(carriedUserPassword);
}

// Writes `plain` encrypted as `protection` asks to `to`; false when qpdf fails.
inline bool protectWithQpdf(const QString& plain, const QString& to, Protection protection)
{
    QStringList args;
    const QString user = typedPassword(protection);
    const QString owner = QString::fromLatin1(carriedOwnerPassword);
    switch (protection) {
    case Protection::R4:
        args = {QStringLiteral("--encrypt"), user, owner, QStringLiteral("128"), QStringLiteral("--use-aes=y"),
                QStringLiteral("--print=low"), QStringLiteral("--modify=form"), QStringLiteral("--")};
        break;
    case Protection::R6ObjectStreams:
        args = {QStringLiteral("--object-streams=generate"), QStringLiteral("--encrypt"), user, owner,
                QStringLiteral("256"), QStringLiteral("--extract=n"), QStringLiteral("--")};
        break;
    case Protection::OwnerRestricted:
        args = {QStringLiteral("--encrypt"), user, owner, QStringLiteral("256"), QStringLiteral("--print=none"),
                QStringLiteral("--modify=none"), QStringLiteral("--")};
        break;
    }
    // Streams stay as they are: the fixture's uncompressed one too.
    args.prepend(QStringLiteral("--compress-streams=n"));
    args << plain << to;
    return carried::run(QStringLiteral("qpdf"), args) == 0;
}

// `qpdf --show-encryption` of `path` opened with `password`, without the
// line naming which password was given; empty when qpdf fails.
inline QByteArray encryptionOf(const QString& path, const QString& password)
{
    QByteArray out;
    if (carried::run(QStringLiteral("qpdf"), {QStringLiteral("--show-encryption"), QStringLiteral("--password=") + password, path},
                     &out) != 0)
        return {};
    QList<QByteArray> lines = out.split('\n');
    lines.removeIf([](const QByteArray& line) { return line.startsWith("Supplied password"); });
    return lines.join('\n');
}

// Whether `password` opens `path` as its owner password.
inline bool ownerPasswordOpens(const QString& path, const QString& password)
{
    QByteArray out;
    return carried::run(QStringLiteral("qpdf"), {QStringLiteral("--show-encryption"), QStringLiteral("--password=") + password, path},
                        &out) == 0
        && out.contains("Supplied password is owner password");
}

// `qpdf --check` output; empty when qpdf ran clean (no warning, no error).
inline std::string qpdfCheckProblems(const QString& path, const QString& password)
{
    QByteArray out;
    const int code = carried::run(QStringLiteral("qpdf"), {QStringLiteral("--check"), QStringLiteral("--password=") + password, path},
                                  &out);
    return code == 0 ? std::string() : out.isEmpty() ? std::string("qpdf did not run") : out.toStdString();
}

// `qpdf --json` of the decrypted file, for finding what it carries.
inline QByteArray qpdfJson(const QString& path, const QString& password)
{
    QByteArray out;
    carried::run(QStringLiteral("qpdf"), {QStringLiteral("--json"), QStringLiteral("--password=") + password, path}, &out);
    return out;
}

// What of the fixture's content `json` lacks, by name; empty when all is there.
inline QStringList missingCarriedContent(const QByteArray& json)
{
    const std::pair<const char*, const char*> wanted[] = {
        {"form field", "\"/FT\": \"/Tx\""},     {"comment", "\"/Subtype\": \"/Text\""},
        {"link", "\"/Subtype\": \"/Link\""},    {"outline", "\"/Title\": \"u:Start\""},
        {"attachment", "\"/EmbeddedFiles\""},   {"page labels", "\"/PageLabels\""},
        {"metadata", "\"/Title\": \"u:Carried content\""}, {"crop box", "\"/CropBox\""},
    };
    QStringList missing;
    for (const auto& [name, needle] : wanted) {
        if (!json.contains(needle))
            missing.append(QString::fromLatin1(name));
    }
    return missing;
}

} // namespace davu::test
