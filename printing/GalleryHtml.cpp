#include "printing/GalleryHtml.h"

#include <QStringBuilder>

using namespace Qt::StringLiterals;

namespace lmx {

namespace {

QString head(const QString& title, const QString& root)
{
    return u"<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
           u"<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           u"<title>"_s %
           htmlEscaped(title) % u"</title>\n<link rel=\"stylesheet\" href=\""_s % root %
           u"gallery.css\">\n<script src=\""_s % root %
           u"gallery.js\" defer></script>\n</head>\n"_s;
}

QString attributeSize(QSize size)
{
    return u" width=\"%1\" height=\"%2\""_s.arg(size.width()).arg(size.height());
}

QString fieldLine(const GalleryContent& content, const GalleryContent::Record& r, int f)
{
    return u"<span class=\"field\"><span class=\"key\">"_s %
           htmlEscaped(content.fieldNames[size_t(f)]) % u":</span> "_s %
           htmlEscaped(r.fields[size_t(f)]) % u"</span>"_s;
}

QString figure(const GalleryContent& content, const QList<GalleryPicture>& pictures, qsizetype i)
{
    const GalleryContent::Record& r = content.records.at(i);
    const GalleryPicture& p = pictures.at(i);
    QString html = u"<figure id=\"r%1\" data-order=\"%2\""_s.arg(i + 1).arg(i);
    for (int f = 0; f < kFieldCount; ++f)
        if (!r.fields[size_t(f)].isEmpty())
            html += u" data-f%1=\""_s.arg(f) % htmlEscaped(r.fields[size_t(f)]) % u'"';
    html += u">\n<a href=\""_s % p.page % u"\">"_s;
    const QString alt = htmlEscaped(galleryAltText(content, i));
    if (p.ok()) {
        html += u"<img src=\""_s % p.small % u"\" srcset=\""_s % p.small % u' ' %
                QString::number(p.smallSize.width()) % u"w, "_s % p.large % u' ' %
                QString::number(p.largeSize.width()) %
                u"w\" sizes=\"(max-width: 40em) 50vw, 20em\""_s % attributeSize(p.smallSize) %
                u" loading=\"lazy\" decoding=\"async\" alt=\""_s % alt % u"\">"_s;
    } else {
        html += u"<span class=\"missing\" role=\"img\" aria-label=\""_s % alt %
                u"\">Нет изображения</span>"_s;
    }
    html += u"</a>\n<figcaption><span class=\"name\">"_s % htmlEscaped(r.fields[FieldName]) %
            u"</span>"_s;
    for (int f : content.shownFields)
        if (!r.fields[size_t(f)].isEmpty())
            html += fieldLine(content, r, f);
    html += u"</figcaption>\n</figure>\n"_s;
    return html;
}

QString pageLink(const GalleryContent& content, qsizetype record, const QString& rel,
                 const QString& text)
{
    if (record < 0 || record >= content.records.size())
        return u"<span class=\"nolink\" aria-hidden=\"true\">"_s % text % u"</span>"_s;
    return u"<a rel=\""_s % rel % u"\" href=\""_s % QString::number(record + 1) %
           u".html\" title=\""_s % htmlEscaped(content.records.at(record).fields[FieldName]) %
           u"\">"_s % text % u"</a>"_s;
}

} // namespace

QString htmlEscaped(QStringView text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += u"&amp;"_s;
            break;
        case u'<':
            out += u"&lt;"_s;
            break;
        case u'>':
            out += u"&gt;"_s;
            break;
        case u'"':
            out += u"&quot;"_s;
            break;
        case u'\'':
            out += u"&#39;"_s;
            break;
        case u'\r':
            break;
        default:
            // Other control characters are not allowed in HTML text.
            if (c.unicode() < 0x20 && c != u'\n' && c != u'\t')
                out += u' ';
            else
                out += c;
        }
    }
    return out;
}

QString galleryAltText(const GalleryContent& content, qsizetype record)
{
    const GalleryContent::Record& r = content.records.at(record);
    QString text = r.fields[FieldName];
    for (int f : content.shownFields) {
        const QString& value = r.fields[size_t(f)];
        if (value.isEmpty())
            continue;
        text += (text.isEmpty() ? QString() : u"; "_s) % content.fieldNames[size_t(f)] % u": "_s %
                QString(value).replace(u'\n', u' ');
    }
    return text;
}

QString galleryPageName(qsizetype record)
{
    return u"pages/%1.html"_s.arg(record + 1);
}

QByteArray galleryIndexPage(const GalleryContent& content, const QString& title,
                            const QList<GalleryPicture>& pictures)
{
    const qsizetype n = content.records.size();
    QString html = head(title, QString()) % u"<body class=\"index\">\n<header>\n<h1>"_s %
                   htmlEscaped(title) % u"</h1>\n"_s;
    // Shown by the script: without it the page is the whole list.
    html += u"<form class=\"tools\" role=\"search\" hidden>\n"
            u"<label for=\"search\">Поиск</label> <input type=\"search\" id=\"search\">\n"
            u"<label for=\"sort\">Сортировка</label> <select id=\"sort\">\n"
            u"<option value=\"\">в порядке набора</option>\n"_s;
    for (int f = 0; f < kFieldCount; ++f)
        html += u"<option value=\"%1\">"_s.arg(f) % htmlEscaped(content.fieldNames[size_t(f)]) %
                u"</option>\n"_s;
    html += u"</select>\n</form>\n<p id=\"count\" aria-live=\"polite\" data-total=\"%1\">"
            u"Изображений: %1</p>\n</header>\n<main class=\"grid\">\n"_s.arg(n);
    for (qsizetype i = 0; i < n; ++i)
        html += figure(content, pictures, i);
    html += u"</main>\n</body>\n</html>\n"_s;
    return html.toUtf8();
}

QByteArray galleryPicturePage(const GalleryContent& content, const QString& title,
                              const QList<GalleryPicture>& pictures, qsizetype record)
{
    const GalleryContent::Record& r = content.records.at(record);
    const GalleryPicture& p = pictures.at(record);
    const QString name = htmlEscaped(r.fields[FieldName]);
    QString html =
        head(r.fields[FieldName].isEmpty() ? title : r.fields[FieldName] % u" - "_s % title,
             u"../"_s) %
        u"<body class=\"picture\">\n<header>\n<nav aria-label=\"Навигация\">\n"
        u"<a rel=\"up\" href=\"../index.html#r%1\">К галерее</a>\n"_s.arg(record + 1) %
        pageLink(content, record - 1, u"prev"_s, u"&larr; Предыдущее"_s) % u'\n' %
        pageLink(content, record + 1, u"next"_s, u"Следующее &rarr;"_s) % u"\n</nav>\n<h1>"_s %
        name % u"</h1>\n</header>\n<main>\n<figure>\n"_s;
    const QString alt = htmlEscaped(galleryAltText(content, record));
    if (p.ok())
        html += u"<img src=\"../"_s % p.full % u'"' % attributeSize(p.fullSize) % u" alt=\""_s %
                alt % u"\">\n"_s;
    else
        html += u"<span class=\"missing\" role=\"img\" aria-label=\""_s % alt %
                u"\">Нет изображения</span>\n"_s;
    html += u"</figure>\n<dl class=\"fields\">\n"_s;
    for (int f = 0; f < kFieldCount; ++f)
        html += u"<dt>"_s % htmlEscaped(content.fieldNames[size_t(f)]) % u"</dt><dd>"_s %
                htmlEscaped(r.fields[size_t(f)]) % u"</dd>\n"_s;
    html +=
        u"</dl>\n</main>\n<footer><p>%1 из %2</p></footer>\n</body>\n</html>\n"_s.arg(record + 1)
            .arg(content.records.size());
    return html.toUtf8();
}

} // namespace lmx
