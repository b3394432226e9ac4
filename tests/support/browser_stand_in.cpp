/*
 * Routes http, https, mailto and file URLs to the object's open slot, and gives the four schemes
 * back when the object is destroyed.
 */
#include "support/browser_stand_in.h"

#include <QDesktopServices>

namespace quillory::test {

namespace {
constexpr const char *kSchemes[] = {"http", "https", "mailto", "file"};
}

BrowserStandIn::BrowserStandIn() {
    for (const char *scheme : kSchemes) QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
}

BrowserStandIn::~BrowserStandIn() {
    for (const char *scheme : kSchemes) QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

}  // namespace quillory::test
