// The permission answers: each name comes back as itself through the codec,
// and what is not an exact name is no answer.
#include "channels/permission_messages.h"

#include <gtest/gtest.h>

#include "channels/standard_codec.h"

using namespace quillory;

namespace permission_messages_test {

QVariant throughTheCodec(const QVariant &value) {
    return StandardCodec::decode(StandardCodec::encode(value));
}

TEST(PermissionMessages, EachStateComesBackAsItselfUnderItsExactName) {
    const struct {
        NotificationPermission state;
        const char *name;
    } cases[] = {
        {NotificationPermission::granted, "granted"},
        {NotificationPermission::denied, "denied"},
        {NotificationPermission::blocked, "blocked"},
        {NotificationPermission::notDetermined, "notDetermined"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(notificationPermissionName(c.state), QLatin1String(c.name));
        EXPECT_EQ(notificationPermissionFromWire(throughTheCodec(notificationPermissionName(c.state))), c.state);
    }
}

TEST(PermissionMessages, AnythingButAnExactNameIsNoAnswer) {
    for (const QVariant &odd : {QVariant(), QVariant(QStringLiteral("Granted")), QVariant(QString()),
                                QVariant(QStringLiteral("allowed")), QVariant(true), QVariant(1)}) {
        SCOPED_TRACE(odd.toString().toStdString());
        EXPECT_EQ(notificationPermissionFromWire(throughTheCodec(odd)), std::nullopt);
    }
}

TEST(PermissionMessages, OnlyATrueBoolAllows) {
    EXPECT_TRUE(permissionAnswerFromWire(throughTheCodec(permissionAnswerToWire(true))));
    EXPECT_FALSE(permissionAnswerFromWire(throughTheCodec(permissionAnswerToWire(false))));
    for (const QVariant &odd : {QVariant(), QVariant(1), QVariant(QStringLiteral("true")), QVariant(QVariantMap())}) {
        SCOPED_TRACE(odd.toString().toStdString());
        EXPECT_FALSE(permissionAnswerFromWire(throughTheCodec(odd)));
    }
}

}  // namespace permission_messages_test
