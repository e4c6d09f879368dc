import QtQuick
import Orlix.App

// The connect button: two faint circles, the progress ring in the inner one,
// and the disc with the connect or cross icon. Every tap goes to the VPN
// store, which decides what it means. The ring moves only when the state
// changes; how it moves is HomeScreenState.ringStep's.
Item {
    id: root

    property HomeScreenState home: null
    property int status: 0
    // The state the ring last moved for; -1 before the first.
    property int movedFor: -1

    implicitWidth: AppPlatformConfig.connectButtonRadius
    implicitHeight: AppPlatformConfig.connectButtonRadius

    function moveRing() {
        if (root.home === null)
            return;
        const step = root.home.ringStep(root.movedFor, root.status);
        root.movedFor = root.status;
        if (step.keep)
            return;
        ringMove.stop();
        toTarget.to = step.target;
        toTarget.duration = step.duration;
        toTarget.easing.type = step.easing;
        // Without a creep the second part stands still at the target.
        creep.to = step.creepTarget > 0 ? step.creepTarget : step.target;
        creep.duration = step.creepDuration;
        ringMove.start();
    }

    onStatusChanged: root.moveRing()
    onHomeChanged: {
        if (root.home !== null && root.movedFor < 0) {
            ring.progress = root.home.initialRingProgress();
            root.moveRing();
        }
    }
    Component.onCompleted: {
        if (root.home !== null && root.movedFor < 0) {
            ring.progress = root.home.initialRingProgress();
            root.moveRing();
        }
    }

    SequentialAnimation {
        id: ringMove
        objectName: "ringMove"
        NumberAnimation { id: toTarget; target: ring; property: "progress" }
        NumberAnimation { id: creep; target: ring; property: "progress"; easing.type: Easing.Linear }
    }

    Rectangle {
        anchors.centerIn: parent
        width: AppPlatformConfig.connectButtonRadius
        height: AppPlatformConfig.connectButtonRadius
        radius: width / 2
        color: UIThemes.withOpacity("white", 0.05)
    }

    Rectangle {
        anchors.centerIn: parent
        width: 200
        height: 200
        radius: 100
        color: UIThemes.withOpacity("white", 0.05)

        ConnectRing {
            id: ring
            objectName: "connectRing"
            anchors.fill: parent
        }
    }

    // The shadow under the inner circle.
    Rectangle {
        anchors.centerIn: parent
        width: 170
        height: 170
        radius: 85
        color: UIThemes.withOpacity("black", 0.15)
    }

    GradientBox {
        anchors.centerIn: parent
        width: 150
        height: 150
        radius: 75
        gradient: UIThemes.connectButtonCircleGradient

        GradientBox {
            anchors.centerIn: parent
            width: 110
            height: 110
            radius: 55
            gradient: UIThemes.connectButtonLinearGradient

            AssetIcon {
                objectName: "connectIcon"
                anchors.centerIn: parent
                width: 50
                height: 50
                path: root.home ? root.home.connectIcon : "assets/icons/connect.svg"
                color: "#FF67D188"
            }
        }
    }

    CustomInkWell {
        objectName: "connectTapTarget"
        anchors.fill: parent
        radius: AppPlatformConfig.connectButtonRadius / 2
        hoverColor: "transparent"
        accessibleName: root.home ? root.home.connectButtonName(root.status, Texts.localeName) : ""
        tapAction: function() { if (root.home) root.home.pressConnectButton(); }
    }
}
