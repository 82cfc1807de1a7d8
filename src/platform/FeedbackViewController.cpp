/*
 * Shows one fixed message on a patterned background, with the title set at construction and the
 * label built when the view loads.
 */
#include "FeedbackViewController.h"

#include "Color.h"
#include "Images.h"
#include "Label.h"
#include "View.h"

FeedbackViewController::FeedbackViewController(QObject* parent)
    : ViewController(QString(), parent)
{
    setTitle(QStringLiteral("意见反馈"));
}

void FeedbackViewController::viewDidLoad()
{
    View* v = view();
    v->setBackgroundColor(Color::patternImage(Images::named(QStringLiteral("bg.png"))));
    // Taking 40 from the width leaves 20 on either side: a view 320 wide gets a label 280 wide.
    auto* label = new Label(QRectF(20, 40, v->bounds().width() - 40, 120));
    label->setNumberOfLines(0);
    label->setFont(Label::systemFont(16));
    label->setTextColor(Color::lightText());
    label->setShadowColor(Color::lightTextShadow());
    label->setShadowOffset(QPointF(0, 1));
    label->setTextAlignment(Qt::AlignHCenter);
    label->setAutoresizingMask(View::FlexibleWidth);
    label->setText(QStringLiteral("感谢您使用本应用。\n如有意见或建议，请通过“关于”页面中的客服联系我们。"));
    v->addSubview(label);
}
