/*
 * Walks the nested structures of a PDF: resources down through Forms, form fields down through
 * /Kids, and single values up through /Parent. The public functions set up the state of a walk and
 * hand it to a recursive helper. A visitor that returns false ends the whole walk, as that false
 * is passed up through each level. Depth limits and records of objects already met keep damaged or
 * circular files from recursing without end.
 */
#include "PdfObject.h"

namespace davu {

namespace {

struct ResourceWalk {
    const std::function<bool(const PdfXObjectVisit&)>* xobject = nullptr;
    const std::function<bool(const PdfFontVisit&)>* font = nullptr;
    int maxDepth = 8;
    QList<PdfObject> entered; // Forms on the current path
};

// `path` holds the names of the Forms entered so far, empty at the top. A Form is itself visited
// before its contents.
bool walkResources(ResourceWalk& walk, const PdfObject& resources, const QStringList& path)
{
    if (walk.font) {
        const PdfObject fonts = resources.get(u"Font");
        for (const QString& name : fonts.keys()) {
            const PdfObject font = fonts.get(name);
            if (font.isDictionary() && !(*walk.font)(PdfFontVisit{name, font, path}))
                return false;
        }
    }
    const PdfObject xobjects = resources.get(u"XObject");
    for (const QString& name : xobjects.keys()) {
        const PdfObject x = xobjects.get(name);
        if (!x.isStream())
            continue;
        const QString subtype = x.get(u"Subtype").toName().value_or(QString());
        PdfXObjectVisit visit{name, x, path, subtype == QLatin1String("Image"), subtype == QLatin1String("Form")};
        if (walk.xobject && !(*walk.xobject)(visit))
            return false;
        // The limit counts Forms entered: with 0 the top XObjects are still visited, but none is
        // opened.
        if (!visit.isForm || path.size() >= walk.maxDepth)
            continue;
        // Only Forms still open count, so a Form used in two places is walked in both, each time
        // with its own path.
        bool cycle = false;
        for (const PdfObject& open : walk.entered)
            cycle = cycle || open.sameObject(x);
        if (cycle)
            continue;
        // A Form without /Resources uses those around it. They usually list the Form itself, which
        // the test above then stops.
        const PdfObject own = x.get(u"Resources");
        walk.entered.append(x);
        const bool go = walkResources(walk, own.isDictionary() ? own : resources, path + QStringList{name});
        walk.entered.removeLast();
        if (!go)
            return false;
    }
    return true;
}

// Here `seen` covers the whole walk, unlike `entered` above: a numbered field reached twice is
// visited once, with the type inherited on the first route. Direct fields have number 0 and are
// bounded by depth alone.
bool walkFields(const PdfObject& fields, const QString& inherited, int depth, int maxDepth, QList<int>& seen,
                const std::function<bool(const PdfObject&, const QString&)>& visit)
{
    if (depth >= maxDepth || !fields.isArray())
        return true;
    for (int i = 0; i < fields.size(); ++i) {
        const PdfObject field = fields.at(i);
        if (!field.isDictionary())
            continue;
        if (const int num = field.objectNumber()) {
            if (seen.contains(num))
                continue;
            seen.append(num);
        }
        // /FT is inheritable: a kid without one gets its parent's, so under a "Tx" field it is
        // visited as "Tx".
        const QString type = field.get(u"FT").toName().value_or(inherited);
        if (!visit(field, type))
            return false;
        if (!walkFields(field.get(u"Kids"), type, depth + 1, maxDepth, seen, visit))
            return false;
    }
    return true;
}

} // namespace

void forEachXObject(const PdfObject& resources, const std::function<bool(const PdfXObjectVisit&)>& visit, int maxDepth)
{
    ResourceWalk walk;
    walk.xobject = &visit;
    walk.maxDepth = maxDepth;
    if (resources.isDictionary())
        walkResources(walk, resources, {});
}

void forEachFont(const PdfObject& resources, const std::function<bool(const PdfFontVisit&)>& visit, int maxDepth)
{
    ResourceWalk walk;
    walk.font = &visit;
    walk.maxDepth = maxDepth;
    if (resources.isDictionary())
        walkResources(walk, resources, {});
}

void forEachField(const PdfObject& fields, const std::function<bool(const PdfObject&, const QString&)>& visit,
                  int maxDepth)
{
    QList<int> seen;
    walkFields(fields, QString(), 0, maxDepth, seen, visit);
}

// `maxLevels` counts `dict` itself, so 1 looks at no parent. It also ends a /Parent chain that
// loops. A null object comes back when no level has the key.
PdfObject inheritedValue(const PdfObject& dict, QStringView key, int maxLevels)
{
    PdfObject node = dict;
    for (int level = 0; level < maxLevels && node.isDictionary(); ++level) {
        PdfObject value = node.get(key);
        if (!value.isNull())
            return value;
        node = node.get(u"Parent");
    }
    return {};
}

} // namespace davu
