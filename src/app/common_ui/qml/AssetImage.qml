import QtQuick
import Orlix.App

// A bitmap asset scaled to cover its box.
Image {
    property string path

    source: KitRules.asset(path)
    fillMode: Image.PreserveAspectCrop
    smooth: true
    mipmap: true
}
