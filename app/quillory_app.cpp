#include "quillory_app.h"

#include "app_context.h"

#include <QLabel>
#include <QStackedLayout>

namespace quillory {

QuilloryApp::QuilloryApp(QWidget *parent)
    : QWidget(parent), _context(new AppContext(this)), _screens(new QStackedLayout(this)) {
    setObjectName(QStringLiteral("QuilloryApp"));
    _context->createAll();

    auto *splash = new QLabel(QStringLiteral("Quillory"), this);
    splash->setObjectName(QStringLiteral("splash"));
    splash->setAlignment(Qt::AlignCenter);
    splash->setTextFormat(Qt::PlainText);
    QFont f = splash->font();
    f.setPointSize(32);
    f.setWeight(QFont::DemiBold);
    splash->setFont(f);
    _screens->addWidget(splash);
}

QuilloryApp::~QuilloryApp() = default;

}  // namespace quillory
