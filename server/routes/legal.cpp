// The three legal pages of the web origin, as plain HTML.
#include <httplib.h>

#include "html.h"
#include "router.h"
#include "routes/routes.h"

namespace qserver {

namespace {

// One row for each page: the path it is served at, the title and the HTML between heading and end.
// A new page needs only a new row, as the routes are made from the table.
struct LegalPage {
    const char *path;
    const char *title;
    const char *body;
};

constexpr LegalPage kPages[] = {
    {"/privacy", "Privacy Policy",
     "<p>This development service keeps the accounts, study data and files you create in its own data "
     "directory on this computer. Nothing is sent elsewhere.</p>"
     "<p>Sign-in uses a local development identity provider; the e-mail address and name you enter are "
     "stored with your account and shown in the app.</p>"},
    {"/terms-and-conditions", "Terms and Conditions",
     "<p>This service stands in for the hosted service during development and testing. It comes without "
     "any warranty, and its data may be deleted at any time.</p>"},
    {"/eula", "EULA",
     "<p>End-user licence agreement: you may use the app and this development service for developing "
     "and testing the app.</p>"},
};

}  // namespace

void addLegalRoutes(Router &router) {
    for (const LegalPage &p : kPages) {
        // The row is captured by value because the handler runs long after the loop has ended. Its
        // pointers refer to string literals, which last as long as the program.
        router.page("GET", p.path, [p](const httplib::Request &, httplib::Response &res) {
            // The body goes in as markup, unescaped, so entries must be written as HTML.
            res.set_content(html::page(p.title, std::string("<h1>") + p.title + "</h1>" + p.body), kHtmlType);
        });
    }
}

}  // namespace qserver
