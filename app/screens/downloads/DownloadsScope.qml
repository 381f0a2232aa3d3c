import QtQuick
import Vexilo

// Gives the elements below it the download controller (null: downloads are off) and the id of
// the playlist source shown now ("" when none); a download button reads them through its
// `scope`.
Item {
    objectName: "downloads-scope"
    property DownloadController downloads: null
    property string sourceId: ""
}
