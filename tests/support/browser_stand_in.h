#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace quillory::test {

// Takes the URLs the app hands to the system browser while it lives, so no
// browser starts.
class BrowserStandIn : public QObject {
    Q_OBJECT
public:
    BrowserStandIn();
    ~BrowserStandIn() override;

    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl &url) { opened << url; }
};

}  // namespace quillory::test
