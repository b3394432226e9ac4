#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

class QAbstractButton;

namespace quillory {

class Core;
class ApiException;

// Log out and Delete Account. Both end in the account clean-up of this
// computer and, while the page is still shown, on the login screen.
class AccountManagerWidget : public QWidget {
public:
    explicit AccountManagerWidget(Core &context, QWidget *parent = nullptr);

    QCoro::Task<void> handleLogout();
    QCoro::Task<void> handleDeleteAccount();

    bool isLoggingOut() const { return _loggingOut; }
    bool isDeleting() const { return _deleting; }
    QAbstractButton *logoutTile() const { return _logout; }
    QAbstractButton *deleteTile() const { return _delete; }

    // The 400 replies that mean this device's sign-in is refused.
    static bool isSessionRejected(const ApiException &error);

private:
    void restyle();
    // Replaces every page by the login screen.
    void showLoginScreen();
    QCoro::Task<bool> confirmDeletion();

    Core &_context;
    QAbstractButton *_logout;
    QAbstractButton *_delete;
    bool _loggingOut = false;
    bool _deleting = false;
};

}  // namespace quillory
