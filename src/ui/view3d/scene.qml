// The view's scene: instanced shapes, one line mesh, a camera with its own light. Nothing
// here is per node; the C++ side fills the tables and moves the camera.
import QtQuick
import QtQuick3D
import Quorbel.View

Item {
    id: root
    property alias camera: camera
    property alias directories0: directories0
    property alias directoriesSpot: directoriesSpot
    property alias directories: directories
    property alias directories1: directories1
    property alias directories2: directories2
    property alias files0: files0
    property alias filesSpot: filesSpot
    property alias files: files
    property alias files1: files1
    property alias lines: lines
    property alias view: view
    // Smooth edges cost the software renderer dearly; pictures have them, moving views not.
    property bool smoothEdges: false
    property alias linesShown: lineModel.visible
    property alias directoriesShown0: directoryPoints.visible
    // Set from the shapes' facts before the first frame.
    property color skyColor: "black"
    property alias directoriesSpotShown: directorySpots.visible
    property alias directoriesShown: directoryModel.visible
    property alias directoriesShown1: directoryModel1.visible
    property alias directoriesShown2: directoryModel2.visible
    property alias filesShown0: filePoints.visible
    property alias filesSpotShown: fileSpots.visible
    property alias filesShown: fileModel.visible
    property alias filesShown1: fileModel1.visible

    View3D {
        id: view
        anchors.fill: parent
        camera: camera
        // Straight into the window while moving; through a texture of its own for pictures,
        // which multisampling needs.
        renderMode: root.smoothEdges ? View3D.Offscreen : View3D.Underlay
        environment: SceneEnvironment {
            backgroundMode: SceneEnvironment.Color
            clearColor: root.skyColor
            antialiasingMode: root.smoothEdges ? SceneEnvironment.MSAA : SceneEnvironment.NoAA
            antialiasingQuality: SceneEnvironment.VeryHigh
        }

        PerspectiveCamera {
            id: camera
            clipNear: 0.01
            clipFar: 1000
            // A headlight, as the world's NavigationInfo asks for.
            DirectionalLight {
                brightness: 0.85
                ambientColor: Qt.rgba(0.32, 0.32, 0.34, 1)
            }
        }
        // The world's own light, from above and in front.
        DirectionalLight {
            eulerRotation: Qt.vector3d(-58, -25, 0)
            brightness: 0.35
        }

        // Directories in five levels of detail, chosen by how large each shows: a sphere of
        // a few pixels needs no more than twenty faces, one of a pixel or two is a dot three
        // pixels across, and one of a pixel a dot of two.
        Model {
            id: directoryPoints
            geometry: ShapeGeometry { shape: ShapeGeometry.Point }
            instancing: NodeInstancing { id: directories0 }
            materials: pointMaterial
        }
        Model {
            id: directorySpots
            geometry: ShapeGeometry { shape: ShapeGeometry.Point }
            instancing: NodeInstancing { id: directoriesSpot }
            materials: spotMaterial
        }
        Model {
            id: directoryModel
            geometry: ShapeGeometry { shape: ShapeGeometry.Sphere; subdivisions: 0 }
            instancing: NodeInstancing { id: directories }
            materials: directoryMaterial
        }
        Model {
            id: directoryModel1
            geometry: ShapeGeometry { shape: ShapeGeometry.Sphere; subdivisions: 1 }
            instancing: NodeInstancing { id: directories1 }
            materials: directoryMaterial
        }
        Model {
            id: directoryModel2
            geometry: ShapeGeometry { shape: ShapeGeometry.Sphere; subdivisions: 2 }
            instancing: NodeInstancing { id: directories2 }
            materials: directoryMaterial
        }
        DefaultMaterial {
            id: directoryMaterial
            diffuseColor: "white"
            specularAmount: 0.35
            specularRoughness: 0.35
        }
        // Files in four: far away dots, then a box of eight corners whose faces shade
        // smoothly.
        Model {
            id: filePoints
            geometry: ShapeGeometry { shape: ShapeGeometry.Point }
            instancing: NodeInstancing { id: files0 }
            materials: pointMaterial
        }
        Model {
            id: fileSpots
            geometry: ShapeGeometry { shape: ShapeGeometry.Point }
            instancing: NodeInstancing { id: filesSpot }
            materials: spotMaterial
        }
        // A shape of a pixel or two: a dot of its colour, unlit, one corner to draw where the
        // smallest mesh has a dozen and twenty faces.
        DefaultMaterial {
            id: pointMaterial
            lighting: DefaultMaterial.NoLighting
            diffuseColor: "white"
            pointSize: 2
        }
        DefaultMaterial {
            id: spotMaterial
            lighting: DefaultMaterial.NoLighting
            diffuseColor: "white"
            pointSize: 3
        }
        Model {
            id: fileModel
            geometry: ShapeGeometry { shape: ShapeGeometry.Box; subdivisions: 0 }
            instancing: NodeInstancing { id: files }
            materials: fileMaterial
        }
        Model {
            id: fileModel1
            geometry: ShapeGeometry { shape: ShapeGeometry.Box; subdivisions: 1 }
            instancing: NodeInstancing { id: files1 }
            materials: fileMaterial
        }
        DefaultMaterial {
            id: fileMaterial
            diffuseColor: "white"
            specularAmount: 0.25
            specularRoughness: 0.2
        }
        Model {
            id: lineModel
            geometry: LineGeometry { id: lines }
            materials: DefaultMaterial {
                lighting: DefaultMaterial.NoLighting
                diffuseColor: Qt.rgba(0.9, 0.9, 0.8, 1)
            }
        }
    }
}
