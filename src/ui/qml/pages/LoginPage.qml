import QtQuick
import QtQuick.Layouts
import Corvane

// The sign-in page: e-mail a sign-in link, connect a workspace with a code, or go on in local mode.
// Each of its three views enters afresh when shown.
PageFrame {
    id: page

    required property QtObject model

    Component.onCompleted: model.shown()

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
                sourceComponent: ({ select: selectView, email: emailView, code: codeView })[page.model.view]
            }
        }
    }

    Component {
        id: selectView

        Block {
            spacing: 12

            ChoiceCard {
                objectName: "emailChoice"
                Layout.fillWidth: true
                iconName: "mail"
                accent: Theme.orange
                hoverBorderColor: Theme.orange30
                title: "Sign in with Email"
                description: "We'll send you a magic link"
                onClicked: page.model.chooseEmail()
            }

            ChoiceCard {
                objectName: "codeChoice"
                Layout.fillWidth: true
                iconName: "key"
                accent: Theme.slate
                hoverBorderColor: Theme.slate30
                title: "Connect with Code"
                description: "Use a code from your dashboard"
                onClicked: page.model.chooseCode()
            }

            TextButton {
                objectName: "localModeButton"
                Layout.fillWidth: true
                Layout.topMargin: 4
                topPadding: 8
                bottomPadding: 8
                text: "Continue without signing in (local mode)"
                onClicked: page.model.continueInLocalMode()
            }
        }
    }

    Component {
        id: emailView

        Block {
            enterFrom: "right"
            spacing: 16

            TextButton {
                objectName: "loginBackButton"
                iconName: "arrow-left"
                text: "Back"
                contentAlignment: Qt.AlignLeft
                onClicked: page.model.back()
            }

            ColumnLayout {
                Layout.fillWidth: true
                visible: page.model.emailStep === "input"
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
                        Layout.fillWidth: true
                        placeholderText: "you@company.com"
                        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                        text: page.model.email
                        onTextEdited: page.model.email = text
                        onAccepted: page.model.sendLink()
                        Component.onCompleted: if (visible) forceActiveFocus()
                    }
                }

                ErrorLine {
                    error: page.model.error
                }

                Button {
                    objectName: "sendLinkButton"
                    Layout.fillWidth: true
                    text: page.model.sendButtonText
                    iconName: page.model.busy ? "loader-circle" : ""
                    iconSpinning: page.model.busy
                    enabled: !page.model.busy
                    onClicked: page.model.sendLink()
                }
            }

            ColumnLayout {
                objectName: "emailSent"
                Layout.fillWidth: true
                Layout.topMargin: 16
                Layout.bottomMargin: 16
                visible: page.model.emailStep === "sent"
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
                          + page.model.email.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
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
                    onClicked: page.model.useDifferentEmail()
                }
            }
        }
    }

    Component {
        id: codeView

        Block {
            enterFrom: "right"
            spacing: 16

            TextButton {
                objectName: "loginBackButton"
                iconName: "arrow-left"
                text: "Back"
                contentAlignment: Qt.AlignLeft
                onClicked: page.model.back()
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
                    text: page.model.code
                    // The model keeps the code in capitals and at most six characters; the field
                    // shows exactly that, also when the change made no difference to the model.
                    onTextEdited: {
                        page.model.code = text
                        if (text !== page.model.code)
                            text = page.model.code
                    }
                    onAccepted: page.model.connectWithCode()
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
                        onClicked: page.model.openDashboard()
                    }
                }
            }

            ErrorLine {
                error: page.model.error
            }

            Button {
                objectName: "connectButton"
                Layout.fillWidth: true
                variant: "outline"
                text: page.model.connectButtonText
                iconName: page.model.busy ? "loader-circle" : ""
                iconSpinning: page.model.busy
                enabled: page.model.connectEnabled
                onClicked: page.model.connectWithCode()
            }
        }
    }
}
