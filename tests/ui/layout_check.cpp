/*
 * Checks a drawn Qt Quick scene for text and controls that are elided, cut or colliding, and for
 * field errors that are hard to read. One walk over the item tree collects rectangles in scene
 * coordinates and compares them in pairs; a second measures colours in the grabbed picture. Both
 * answer lists of fault descriptions, empty when nothing was found. expectCleanScene ties them
 * together: it grabs and saves the picture, then turns the faults of these two walks and of the
 * accessibility check into test failures. The names of texts that may be elided are shared by the
 * whole process and changed through ElisionAllowed.
 */
#include "layout_check.h"

#include "accessibility_check.h"
#include "kit_view.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QHash>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace orlix::test {

namespace {

// Antialiasing and line leading reach about a pixel past a box.
constexpr double tolerance = 1.0;

// The objectNames of texts that may be elided now (see ElisionAllowed).
QStringList &elisionAllowed()
{
    // One list for the process: an ElisionAllowed made in a test reaches the walker without being
    // passed through the calls between.
    static QStringList names;
    return names;
}

enum class Kind { text, control };

// One text or control found by the walk. Cuts are judged by the drawn rectangle, collisions by the
// visible one, and only between shapes of the same layer.
struct Shape {
    QQuickItem *item = nullptr;
    Kind kind = Kind::text;
    QRectF drawn;   // where it draws, in the scene
    QRectF visible; // what of that a scroll view leaves visible
    int layer = 0;
};

bool isText(const QQuickItem *item)
{
    // Matched by class name through the meta-object, which needs no private Qt headers and also
    // holds for QML types derived from these.
    return item->inherits("QQuickText") || item->inherits("QQuickTextEdit");
}

bool isControl(const QQuickItem *item)
{
    // isEnabled is false below a disabled parent as well, so such controls take no part in the
    // collision check.
    if (!item->isEnabled())
        return false;
    return item->inherits("QQuickMouseArea") || item->inherits("QQuickTextInput") ||
           item->inherits("QQuickAbstractButton");
}

// Popups and the overlay, and the kit's inline alert: its backdrop takes every
// tap and dims what lies under it, so the page below is a layer of its own.
bool startsLayer(const QQuickItem *item)
{
    return item->inherits("QQuickOverlay") || item->inherits("QQuickPopupItem") ||
           item->objectName() == QLatin1String("alertBackdrop");
}

QRectF sceneRect(const QQuickItem *item, const QRectF &local)
{
    // For a rotated or scaled item this is the upright box around the result, not its exact
    // outline.
    return item->mapRectToScene(local);
}

bool contains(const QRectF &outer, const QRectF &inner)
{
    return outer.adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(inner);
}

bool overlaps(const QRectF &a, const QRectF &b)
{
    const QRectF common = a.intersected(b);
    // Both directions must exceed the tolerance. Boxes spanning 0 to 20 and 19 to 40 share one
    // pixel across and count as neighbours; from 18 on they would overlap.
    return common.width() > tolerance && common.height() > tolerance;
}

QString describe(const Shape &shape)
{
    QString name = shape.item->objectName();
    // QML types carry generated class names such as Button_QMLTYPE_7; the part before the first
    // underscore is the readable one.
    if (name.isEmpty())
        name = QString::fromLatin1(shape.item->metaObject()->className()).section(u'_', 0, 0);
    const QString text = shape.item->property("text").toString();
    if (!text.isEmpty())
        name += QStringLiteral(" \"") + (text.size() > 48 ? text.left(45) + QStringLiteral("...") : text) + u'"';
    const QRectF r = shape.drawn;
    return name + QStringLiteral(" at %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Collects the shapes of a window in walk and compares them in faults. Elided and clipped texts
// are noted during the walk, collisions only afterwards, once the shapes are known.
class Walker {
public:
    explicit Walker(QQuickWindow &window) : window_(QRectF(0, 0, window.width(), window.height())) {}

    // Two clips travel down the tree. hardClip is where a text must fit whole or be reported as
    // cut; scrollClip is what can be seen now and may shrink a shape without fault.
    void walk(QQuickItem *item, QRectF hardClip, QRectF scrollClip, int layer)
    {
        if (!item->isVisible() || item->opacity() < 0.01)
            return;
        // layer is passed by value, so the new number holds for this item and what lies below it,
        // while its siblings keep theirs. Two popups get different numbers and are never compared.
        if (startsLayer(item))
            layer = ++layers_;
        if (isText(item))
            addText(item, hardClip, scrollClip, layer);
        else if (isControl(item))
            addPiece(item, Kind::control, sceneRect(item, QRectF(0, 0, item->width(), item->height())), scrollClip,
                     layer);
        // Handled after the item itself was added, because these clips are meant for its children.
        if (item->clip()) {
            const QRectF own = sceneRect(item, item->clipRect());
            scrollClip &= own;
            // What a scroll view cuts off is scrolled away, not cut short;
            // only clips inside its content can cut.
            if (item->inherits("QQuickFlickable"))
                hardClip = QRectF(-1e6, -1e6, 2e6, 2e6);
            else
                hardClip &= own;
        }
        for (QQuickItem *child : item->childItems())
            walk(child, hardClip, scrollClip, layer);
    }

    // To be called once, after the walk: each call compares the pairs again and adds to the same
    // list.
    QStringList faults()
    {
        for (qsizetype i = 0; i < pieces_.size(); ++i) {
            for (qsizetype j = i + 1; j < pieces_.size(); ++j)
                checkPair(pieces_[i], pieces_[j]);
        }
        return faults_;
    }

    QRectF window() const { return window_; }

private:
    void addText(QQuickItem *item, const QRectF &hardClip, const QRectF &scrollClip, int layer)
    {
        if (item->property("text").toString().trimmed().isEmpty())
            return;
        const QRectF drawn = sceneRect(item, item->boundingRect());
        Shape shape{item, Kind::text, drawn, drawn & scrollClip, layer};
        // A text scrolled wholly out of view is not judged at all, not even for elision.
        if (shape.visible.isEmpty())
            return;
        // Items without a truncated property read as false. A text allowed to be elided still goes
        // on to the clipping test; one reported as elided is not reported a second time as
        // clipped.
        if (item->property("truncated").toBool() && !elisionAllowed().contains(item->objectName()))
            faults_ << QStringLiteral("elided: ") + describe(shape);
        else if (!contains(hardClip, drawn))
            faults_ << QStringLiteral("clipped: ") + describe(shape);
        pieces_ << shape;
    }

    void addPiece(QQuickItem *item, Kind kind, const QRectF &drawn, const QRectF &scrollClip, int layer)
    {
        const QRectF visible = drawn & scrollClip;
        if (!visible.isEmpty())
            pieces_ << Shape{item, kind, drawn, visible, layer};
    }

    void checkPair(const Shape &a, const Shape &b)
    {
        if (a.layer != b.layer || !overlaps(a.visible, b.visible))
            return;
        // A label at 10,10 of 80x20 lies inside a button at 0,0 of 100x40 and passes; made 120
        // wide it sticks out and is reported. Two texts get no such excuse.
        const bool nested = contains(a.visible, b.visible) || contains(b.visible, a.visible);
        if (a.kind == Kind::text && b.kind == Kind::text) {
            faults_ << QStringLiteral("overlapping texts: ") + describe(a) + QStringLiteral(" and ") + describe(b);
            return;
        }
        // A label on a button, or a button on a backdrop that takes the taps
        // around it, lies wholly inside; a part over the edge is a collision.
        if (!nested)
            faults_ << QStringLiteral("overlapping: ") + describe(a) + QStringLiteral(" and ") + describe(b);
    }

    QRectF window_;
    int layers_ = 0;
    QList<Shape> pieces_;
    QStringList faults_;
};

// Channels are made linear before they are weighted, so black gives 0 and white gives 1.
double luminance(QRgb colour)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) + 0.0722 * channel(qBlue(colour));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The order of the colours does not matter. Equal colours give 1, black and white (1 + 0.05) /
    // (0 + 0.05) = 21; the added 0.05 keeps the divisor above zero.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour that covers most of the rectangle in the picture: behind a line
// of text, its background.
std::optional<QRgb> backgroundIn(const QImage &image, const QRect &area)
{
    const QRect inside = area & image.rect();
    if (inside.isEmpty())
        return std::nullopt;
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        // Reading a row as QRgb needs a format of 32 bits a pixel; Reading converts the picture to
        // ARGB32 before it gets here.
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[line[x] | 0xFF000000];
    }
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // On a tie the colour met first wins, and QHash promises no order.
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    return best;
}

QRgb over(QRgb top, double alpha, QRgb under)
{
    // White at alpha 0.5 over black gives 127.5 a channel, rounded to 128.
    const auto mix = [alpha](int a, int b) { return int(std::lround(a * alpha + b * (1 - alpha))); };
    return qRgb(mix(qRed(top), qRed(under)), mix(qGreen(top), qGreen(under)), mix(qBlue(top), qBlue(under)));
}

double effectiveOpacity(const QQuickItem *item)
{
    // Opacity multiplies down the tree: an item at 0.5 in a parent at 0.5 shows at 0.25.
    double opacity = 1;
    for (; item; item = item->parentItem())
        opacity *= item->opacity();
    return opacity;
}

// Judges the error lines of input fields against the grabbed picture: their contrast, and their
// place relative to the field's hint.
class Reading {
public:
    Reading(QQuickWindow &window, const QImage &image)
        : image_(image.convertToFormat(QImage::Format_ARGB32)),
          scale_(window.width() > 0 ? double(image.width()) / window.width() : 1)
    {
    }

    void walk(QQuickItem *item)
    {
        if (!item->isVisible() || item->opacity() < 0.01)
            return;
        // The house style's own colours are not judged here; a field's
        // error, which must be read, is.
        if (item->objectName() == u"inputError" && !item->property("text").toString().trimmed().isEmpty())
            checkContrast(item);
        if (item->objectName() == u"inputError")
            checkErrorLine(item);
        for (QQuickItem *child : item->childItems())
            walk(child);
    }

    QStringList faults() const { return faults_; }

private:
    void checkContrast(QQuickItem *item)
    {
        const QColor colour = item->property("color").value<QColor>();
        if (!colour.isValid())
            return;
        const QRectF drawn = item->mapRectToScene(item->boundingRect());
        // A QRect made from two points includes both, hence the minus one: edges at 10 and 30
        // cover pixels 10 to 29.
        const QRect pixels(QPoint(int(drawn.left() * scale_), int(drawn.top() * scale_)),
                           QPoint(int(drawn.right() * scale_) - 1, int(drawn.bottom() * scale_) - 1));
        const auto background = backgroundIn(image_, pixels);
        if (!background)
            return;
        // Computed rather than sampled, since the edges of antialiased glyphs mix with the
        // background.
        const QRgb seen = over(colour.rgb(), colour.alphaF() * effectiveOpacity(item), *background);
        const QFont font = item->property("font").value<QFont>();
        // A font sized in points has pixelSize -1 and so falls under the stricter limit.
        const bool large = font.pixelSize() >= 24 || (font.pixelSize() >= 19 && font.weight() >= QFont::Bold);
        const double least = large ? 3.0 : 4.5;
        const double reached = contrast(seen, *background);
        if (reached + 1e-6 < least)
            faults_ << QStringLiteral("low contrast %1:1 (needs %2:1) of %3 on %4: %5")
                           .arg(reached, 0, 'f', 2)
                           .arg(least)
                           .arg(QColor(seen).name(), QColor(*background).name(),
                                describe(Shape{item, Kind::text, drawn, drawn, 0}));
    }

    // The error of a field never shares a line with the field's hint.
    void checkErrorLine(QQuickItem *error)
    {
        QQuickItem *field = error->parentItem();
        auto *hint = field ? field->findChild<QQuickItem *>(QStringLiteral("inputHint")) : nullptr;
        if (!hint || !hint->isVisible() || hint->property("text").toString().isEmpty())
            return;
        const QRectF a = error->mapRectToScene(error->boundingRect());
        const QRectF b = hint->mapRectToScene(hint->boundingRect());
        // Height shared by the two lines, negative when they are apart. An error from 40 to 56 and
        // a hint from 54 to 70 share 2 and are reported, even if they stand side by side.
        if (std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) > tolerance)
            faults_ << QStringLiteral("hint and error on one line: ") + describe(Shape{hint, Kind::text, b, b, 0}) +
                           QStringLiteral(" and ") + describe(Shape{error, Kind::text, a, a, 0});
    }

    QImage image_;
    double scale_;
    QStringList faults_;
};

QString shotRoot()
{
    return QDir::cleanPath(QStringLiteral(ORLIX_BIN_DIR) + QStringLiteral("/../ui-gallery"));
}

} // namespace

// The list is copied before the names are added, so that the destructor can put it back.
ElisionAllowed::ElisionAllowed(QStringList objectNames) : before_(elisionAllowed())
{
    elisionAllowed() << objectNames;
}

ElisionAllowed::~ElisionAllowed()
{
    // Restores the whole list, not just the names added here, so nested objects must end in the
    // reverse order of their making, as scopes do.
    elisionAllowed() = before_;
}

QStringList layoutFaults(QQuickWindow &window)
{
    Walker walker(window);
    // The window's own edges are the first clip of both kinds: text running past them outside a
    // scroll view counts as clipped.
    walker.walk(window.contentItem(), walker.window(), walker.window(), 0);
    return walker.faults();
}

// The picture must show the window as it stands now, because item positions are looked up in it.
QStringList readabilityFaults(QQuickWindow &window, const QImage &image)
{
    Reading reading(window, image);
    reading.walk(window.contentItem());
    return reading.faults();
}

const QStringList &interfaceLanguages()
{
    static const QStringList languages = {QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("es"),
                                          QStringLiteral("fr"), QStringLiteral("ru"), QStringLiteral("tr")};
    return languages;
}

QString shotFile(const QString &set, const QString &language, const QString &name)
{
    return shotRoot() + u'/' + set + u'/' + language + u'/' + name + QStringLiteral(".png");
}

void expectCleanScene(KitView &view, const QString &set, const QString &name)
{
    const QString language = view.texts().localeName();
    // The grab comes first: it settles the scene, so the checks below measure the same layout the
    // picture shows.
    const QImage image = view.grab();
    ASSERT_FALSE(image.isNull()) << name.toStdString();
    const QString file = shotFile(set, language, name);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path())) << file.toStdString();
    // Saved before the checks run, so a scene that fails them still leaves its picture to look at.
    EXPECT_TRUE(image.save(file)) << file.toStdString();
    const QStringList faults = layoutFaults(view.window());
    EXPECT_TRUE(faults.isEmpty()) << language.toStdString() << " " << name.toStdString() << ":\n  "
                                  << faults.join(QStringLiteral("\n  ")).toStdString();
    const QStringList unreadable = readabilityFaults(view.window(), image);
    EXPECT_TRUE(unreadable.isEmpty()) << language.toStdString() << " " << name.toStdString() << " (readability):\n  "
                                      << unreadable.join(QStringLiteral("\n  ")).toStdString();
    // Every scene the screen tests draw, in every language, is read as a
    // screen reader reads it too.
    const QStringList unread = accessibilityFaults(view.window());
    EXPECT_TRUE(unread.isEmpty()) << language.toStdString() << " " << name.toStdString() << " (accessibility):\n  "
                                  << unread.join(QStringLiteral("\n  ")).toStdString();
}

void expectCleanInAllLanguages(KitView &view, const QString &set, const QString &name,
                               const std::function<void()> &afterSwitch)
{
    for (const QString &language : interfaceLanguages()) {
        view.texts().setLanguage(language);
        // Runs with the new texts in place and before the scene settles, so what it changes is
        // laid out in time for the picture.
        if (afterSwitch)
            afterSwitch();
        view.settle();
        expectCleanScene(view, set, name);
    }
    // Whatever language the view came in with, it leaves in English.
    view.texts().setLanguage(u"en");
    // Drawn once more: positioners place what the switch back changed only
    // when the window polishes, and the test's next click must hit it there.
    view.grab();
}

} // namespace orlix::test
