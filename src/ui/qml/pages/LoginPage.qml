import QtQuick
import QtQuick.Layouts
import Corvane

// The sign-in page: e-mail a sign-in link, connect a workspace with a code, or go on in local mode.
// Each of its three views enters afresh when shown.
PageFrame {
    id: page

    required property LoginPageModel login

    Component.onCompleted: login.shown()

    HeaderBar {
        Layout.fillWidth: true
    }

    CentredContent {
        Layout.fillWidth: true
        Layout.fillHeight: true
        spacing: 0

        TitleBlock {
            title: "Sign in to continue"
            subtitle: "Connect to your workspace for synced protection"
        }

        Card {
            Layout.fillWidth: true
            padding: 20
            enters: false

            Loader {
                objectName: "loginView"
                Layout.fillWidth: true
                sourceComponent: ({
                    [LoginPageModel.Select]: selectView,
                    [LoginPageModel.Email]: emailView,
                    [LoginPageModel.Code]: codeView
                })[page.login.view]
            }
        }
    }

    // Each view takes the page's model once, typed, and binds to that: the qmllint of Qt 6.4 cannot
    // follow an id into a component, and `pragma ComponentBehavior: Bound`, which would let it, keeps
    // a Loader from creating the component in Qt 6.4.
    Component {
        id: selectView

        Block {
            id: selectBlock

            readonly property LoginPageModel login: page.login // qmllint disable unqualified

            spacing: 12

            ChoiceCard {
                objectName: "emailChoice"
                Layout.fillWidth: true
                iconName: "mail"
                accent: Theme.orange
                hoverBorderColor: Theme.orange30
                title: "Sign in with Email"
                description: "We'll send you a magic link"
                onClicked: selectBlock.login.chooseEmail()
            }

            ChoiceCard {
                objectName: "codeChoice"
                Layout.fillWidth: true
                iconName: "key"
                accent: Theme.slate
                hoverBorderColor: Theme.slate30
                title: "Connect with Code"
                description: "Use a code from your dashboard"
                onClicked: selectBlock.login.chooseCode()
            }

            TextButton {
                objectName: "localModeButton"
                Layout.fillWidth: true
                Layout.topMargin: 4
                topPadding: 8
                bottomPadding: 8
                text: "Continue without signing in (local mode)"
                onClicked: selectBlock.login.continueInLocalMode()
            }
        }
    }

    Component {
        id: emailView

        Block {
            id: emailBlock

            readonly property LoginPageModel login: page.login // qmllint disable unqualified

            enterFrom: "right"
            spacing: 16

            TextButton {
                objectName: "loginBackButton"
                iconName: "arrow-left"
                text: "Back"
                contentAlignment: Qt.AlignLeft
                onClicked: emailBlock.login.back()
            }

            ColumnLayout {
                Layout.fillWidth: true
                visible: emailBlock.login.emailStep === LoginPageModel.Input
                spacing: 16

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 8

                    StyledText {
                        textStyle: "sectionHeading"
                        text: "Email address"
                    }

                    TextInputField {
                        id: emailField

                        objectName: "emailField"
                        Accessible.name: "Email address"
                        Accessible.description: placeholderText
                        Layout.fillWidth: true
                        placeholderText: "you@company.com"
                        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                        text: emailBlock.login.email
                        onTextEdited: emailBlock.login.email = text
                        onAccepted: emailBlock.login.sendLink()
                        Component.onCompleted: if (visible) forceActiveFocus()
                    }
                }

                ErrorLine {
                    error: emailBlock.login.error
                }

                Button {
                    objectName: "sendLinkButton"
                    Layout.fillWidth: true
                    text: emailBlock.login.sendButtonText
                    iconName: emailBlock.login.busy ? "loader-circle" : ""
                    iconSpinning: emailBlock.login.busy
                    enabled: !emailBlock.login.busy
                    onClicked: emailBlock.login.sendLink()
                }
            }

            ColumnLayout {
                objectName: "emailSent"
                Layout.fillWidth: true
                Layout.topMargin: 16
                Layout.bottomMargin: 16
                visible: emailBlock.login.emailStep === LoginPageModel.Sent
                spacing: 0

                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: 48
                    implicitHeight: 48
                    radius: 24
                    color: Theme.green50

                    Icon {
                        anchors.centerIn: parent
                        name: "circle-check"
                        size: 24
                        color: Theme.success
                    }
                }

                StyledText {
                    Layout.fillWidth: true
                    Layout.topMargin: 16
                    horizontalAlignment: Text.AlignHCenter
                    textStyle: "heading"
                    font.weight: Theme.weightSemibold
                    text: "Check your email"
                }

                StyledText {
                    objectName: "sentToText"
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    horizontalAlignment: Text.AlignHCenter
                    // Rich text for the address's medium weight, which the lighter markup cannot name.
                    textFormat: Text.RichText
                    // The address as typed, escaped: it is text, never markup.
                    text: "We sent a magic link to <span style=\"color: " + Theme.slate + "; font-weight: 500\">"
                          + emailBlock.login.email.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
                          + "</span>"
                }

                StyledText {
                    Layout.fillWidth: true
                    Layout.topMargin: 16
                    horizontalAlignment: Text.AlignHCenter
                    textStyle: "note"
                    text: "Click the link in the email to sign in."
                }

                TextButton {
                    objectName: "differentEmailButton"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 16
                    text: "Use a different email"
                    textColor: Theme.orange
                    hoverTextColor: Theme.orangeDark
                    onClicked: emailBlock.login.useDifferentEmail()
                }
            }
        }
    }

    Component {
        id: codeView

        Block {
            id: codeBlock

            readonly property LoginPageModel login: page.login // qmllint disable unqualified

            enterFrom: "right"
            spacing: 16

            TextButton {
                objectName: "loginBackButton"
                iconName: "arrow-left"
                text: "Back"
                contentAlignment: Qt.AlignLeft
                onClicked: codeBlock.login.back()
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 8

                StyledText {
                    textStyle: "sectionHeading"
                    text: "Connect code"
                }

                TextInputField {
                    objectName: "codeField"
                    Accessible.name: "Connect code"
                    Accessible.description: placeholderText
                    Layout.fillWidth: true
                    topPadding: 12
                    bottomPadding: 12
                    lineHeight: 28
                    horizontalAlignment: TextInput.AlignHCenter
                    font.family: Theme.monoFamily
                    font.pixelSize: 20
                    // 0.1 em
                    font.letterSpacing: 2
                    placeholderText: "ABC123"
                    inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText
                    // The model keeps the code in capitals and at most six characters, and
                    // announces it after every edit, so the field shows exactly that.
                    text: codeBlock.login.code
                    onTextEdited: codeBlock.login.code = text
                    onAccepted: codeBlock.login.connectWithCode()
                    Component.onCompleted: forceActiveFocus()
                }

                Row {
                    Layout.fillWidth: true
                    spacing: 4

                    StyledText {
                        text: "Get this code from your"
                        wrapMode: Text.NoWrap
                    }

                    TextButton {
                        objectName: "dashboardLink"
                        anchors.verticalCenter: parent.verticalCenter
                        text: "dashboard"
                        textColor: Theme.orange
                        hoverTextColor: Theme.orangeDark
                        iconName: "square-arrow-out-up-right"
                        iconSize: 12
                        iconSpacing: 4
                        iconAfter: true
                        onClicked: codeBlock.login.openDashboard()
                    }
                }
            }

            ErrorLine {
                error: codeBlock.login.error
            }

            Button {
                objectName: "connectButton"
                Layout.fillWidth: true
                variant: "outline"
                text: codeBlock.login.connectButtonText
                iconName: codeBlock.login.busy ? "loader-circle" : ""
                iconSpinning: codeBlock.login.busy
                enabled: codeBlock.login.connectEnabled
                onClicked: codeBlock.login.connectWithCode()
            }
        }
    }
}
