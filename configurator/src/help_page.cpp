/*
 * Shows the help page as one picture, with an emblem and two buttons placed over it at the
 * layout's rectangles. The buttons lead to OpenFaq and WriteSupportMail, which build an address
 * from the support host and leave opening it, and telling of a failure, to OpenUrl. Because the
 * page's words are part of the picture, they are repeated as accessible descriptions.
 * SetCloseEndsProgram covers the picture's closing note with a painted label when Close would end
 * the program.
 */
#include "help_page.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "desktop_links.h"
#include "vx7/layout/windows.h"
#include "vx7/skin/layout_controls.h"
#include "vx7/skin/skin_common.h"
#include "vx7/skin/skin_images.h"
#include "vx7/skin/skinned_button.h"
#include "vx7/skin/skinned_label.h"

namespace vx7 {

namespace help_page = layout::help_page;

namespace {

// Where the picture's note on closing has its two lines of text, inside its card (page pixels).
constexpr layout::Rect kQuitNoteText{300, 424, 1012, 478};
// A column of the card right of the text: the card's own shading, without a letter on it.
constexpr layout::Rect kQuitNoteGround{1010, 424, 1011, 478};

QFont NoteFont(bool heading)
{
    // The picture's own note font: Liberation Sans of 12 pixels, the heading bold and spaced.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(12);
    if (heading) {
        font.setWeight(QFont::Bold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    }
    // Unhinted glyphs keep their designed shapes instead of being fitted to the pixel grid.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// The note laid over the picture's: the card's ground cut from the sheet, the words live. A
// label, so screen readers read it as text.
class ClosingNote : public QLabel {
public:
    // The geometry is in page pixels, so the parent must be the page itself.
    ClosingNote(QImage ground, QWidget* parent) : QLabel(parent), ground_(std::move(ground))
    {
        setObjectName(QStringLiteral("close note"));
        // The label's text is never set, as paintEvent draws the words itself; the name and
        // description are what a screen reader gets.
        setAccessibleName(QString::fromLatin1(kCloseEndsHeading));
        setAccessibleDescription(QString::fromLatin1(kCloseEndsText));
        // Presses go to the page underneath, as if the note were part of its picture.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(kQuitNoteText.left, kQuitNoteText.top, kQuitNoteText.Width(),
                    kQuitNoteText.Height());
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        // The ground is 1 by 54 pixels and the label 712 by 54: the heights match, so each row of
        // the shading keeps its place.
        DrawSkinImage(painter, rect(), ground_);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // The same boxes as the picture's two lines, which start at 308, 430 and 308, 452.
        const int x = 308 - kQuitNoteText.left;
        painter.setFont(NoteFont(true));
        painter.setPen(QColor(255, 255, 255));
        // Page positions become label positions by taking off the label's corner: x is 308 - 300 =
        // 8, the heading starts at 430 - 424 = 6 and the second line at 452 - 424 = 28. The
        // heading's box ends at 26, clear of the second line.
        painter.drawText(QRect(x, 430 - kQuitNoteText.top, 700, 20),
                         Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(kCloseEndsHeading));
        painter.setFont(NoteFont(false));
        painter.setPen(QColor(122, 122, 122));
        painter.drawText(QRect(x, 452 - kQuitNoteText.top, 700, 18),
                         Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(kCloseEndsText));
    }

private:
    QImage ground_;
};

}  // namespace

// The skin set is kept by reference, here and in the background painter, so it must outlive the
// page. The controls are children of the page, which deletes them.
HelpPage::HelpPage(SkinImageSet& skin, QString supportHost, QWidget* parent)
    : SkinnedPanel(parent, Qt::Widget),
      skin_(skin),
      supportHost_(std::move(supportHost)),
      emblem_(new SkinnedLabel(this)),
      faq_(new SkinnedButton(this)),
      email_(new SkinnedButton(this))
{
    setAccessibleName(QStringLiteral("Help"));
    // The result is not looked at: the page is built to its end either way.
    skin_.Require(layout::SheetId::SupportNormal);
    SetBackgroundSource(QSize(layout::help_page::kSize.width, layout::help_page::kSize.height),
                        [&skin = skin_](QPainter& painter, const QRegion& area) {
                            skin.PaintSheet(painter, layout::SheetId::SupportNormal, area);
                        });

    PlaceControl(emblem_, help_page::kEmblem);
    // Cut from the background sheet at the emblem's own place, so the label shows the same pixels
    // it covers.
    emblem_->SetBackgroundImage(
        skin_.CutSkinImage(layout::SheetId::SupportNormal, help_page::kEmblem.rect));
    for (auto [button, control] :
         {std::pair{faq_, help_page::kFaq}, std::pair{email_, help_page::kEmail}}) {
        PlaceControl(button, control);
        // The sheets stand in the order normal, hover, pressed, and the same rectangle serves all
        // three.
        DressButton(skin_, *button, control.rect,
                    {layout::SheetId::SupportNormal, layout::SheetId::SupportOver,
                     layout::SheetId::SupportDown});
    }
    connect(faq_, &SkinnedButton::clicked, this, &HelpPage::OpenFaq);
    connect(email_, &SkinnedButton::clicked, this, &HelpPage::WriteSupportMail);

    // What the page's picture says, word for word, for screen readers.
    const auto lines = [](std::initializer_list<QString> texts) {
        return QStringList(texts).join(QLatin1Char('\n'));
    };
    // These lines copy words drawn in the sheet, so a changed picture needs the same change here.
    setAccessibleDescription(lines(
        {QStringLiteral("HELP"), QStringLiteral("Getting the most out of your VX7"),
         QStringLiteral("BUTTON SETTING"),
         QStringLiteral("Choose what the wheel and side buttons do, or bind a key."),
         QStringLiteral("ADVANCED"),
         QStringLiteral("Set up to four CPI steps with their LED colours, the lift-off distance "
                        "and smoothing."),
         QStringLiteral("SUPPORT"),
         QStringLiteral("See the versions, update the firmware or restore the defaults."),
         QStringLiteral("APPLY"),
         QStringLiteral("Sends your changes to the mouse, which keeps them on board."),
         QStringLiteral("CLOSING THE WINDOW KEEPS THE PROGRAM RUNNING"),
         QStringLiteral("It waits in the notification area. To end it, choose Exit Software in "
                        "the menu of its icon.")}));
    emblem_->setAccessibleDescription(QStringLiteral("VX7 HELP"));
    faq_->setAccessibleDescription(lines(
        {QStringLiteral("FREQUENTLY ASKED QUESTIONS"),
         QStringLiteral("Quick answers about buttons, CPI, LED colours and firmware updates."),
         QStringLiteral("FAQ  \u2013  open the answers online")}));
    email_->setAccessibleDescription(
        lines({QStringLiteral("CONTACT"), QStringLiteral("Still stuck? Write to our support team."),
               QStringLiteral("E-MAIL SUPPORT")}));
}

HelpPage::~HelpPage() = default;

void HelpPage::SetCloseEndsProgram(bool ends)
{
    // Where closing keeps the program running from the start, the note is never built.
    if (!ends && closeEndsNote_ == nullptr) return;
    if (closeEndsNote_ == nullptr) {
        // Built once; later calls only show or hide it, as the main window repeats the call
        // whenever it rewords Close's texts. The page owns the note.
        closeEndsNote_ = new ClosingNote(
            skin_.CutSkinImage(layout::SheetId::SupportNormal, kQuitNoteGround), this);
    }
    // Needed for the first showing too: a child added to a page already on screen stays hidden
    // until it is shown.
    closeEndsNote_->setVisible(ends);
}

void HelpPage::OpenFaq()
{
    // A host that is not plain gives an invalid address here, which OpenUrl reports to the user.
    OpenUrl(SupportSiteUrl(supportHost_, QStringLiteral("/faq")), this);
}

void HelpPage::WriteSupportMail()
{
    OpenUrl(SupportMailUrl(supportHost_), this);
}

void HelpPage::mousePressEvent(QMouseEvent* event)
{
    // QWidget's own handler would ignore the press, and Qt would then offer it to the parent.
    event->accept();
}

}  // namespace vx7
