// The share page's 3D view: the plan's furniture at its saved positions and rotations, true to
// scale on a neutral floor, to orbit, zoom and tap for a piece's name. Runs after three.js, its
// GLTFLoader and OrbitControls (Debian's libjs-three, three.js r111). Without WebGL or without
// them the view stays hidden and the page is the picture and the furniture list.
//
// The plan's numbers are in the app's frame: left-handed, Y up, Euler degrees applied Z, then X,
// then Y. three.js is right-handed, so X is mirrored: a position (x, y, z) is drawn at (-x, y, z)
// and a rotation (rx, ry, rz) becomes (rx, -ry, -rz) in order 'YXZ'. The models come as plain
// glTF, already in glTF's own frame.
//
// window.furnishShare3d.summary() gives a copy of what the view built, for tests and tools:
// { webgl, ready, reason, pieces: [{ name, model, position, rotation, loaded, size, center,
//   forward, screen }], camera: { position, target }, selected }, every position and direction in
// the plan's frame: `center` and `size` of the piece's drawn bounds, `forward` the way its front
// faces, `screen` its centre in CSS pixels from the canvas's top left corner.
(function () {
    'use strict';

    var state = { webgl: false, ready: false, reason: '', pieces: [], camera: null, selected: null };
    var view = null;  // the built scene, once there is one

    function planFrame(v) { return [-v.x, v.y, v.z]; }
    function round(values) { return values.map(function (n) { return Math.round(n * 10000) / 10000; }); }

    function summary() {
        var copy = JSON.parse(JSON.stringify(state));
        if (!view) return copy;
        view.scene.updateMatrixWorld(true);
        copy.pieces = view.pieces.map(function (piece) {
            var box = new THREE.Box3().setFromObject(piece.group);
            var size = box.getSize(new THREE.Vector3());
            var center = box.getCenter(new THREE.Vector3());
            var projected = center.clone().project(view.camera);
            var forward = new THREE.Vector3(0, 0, 1).applyQuaternion(piece.group.getWorldQuaternion(new THREE.Quaternion()));
            return {
                name: piece.name,
                model: piece.model,
                position: round(planFrame(piece.group.position)),
                rotation: piece.rotation.slice(),
                loaded: piece.loaded,
                size: round([size.x, size.y, size.z]),
                center: round(planFrame(center)),
                forward: round(planFrame(forward)),
                screen: round([(projected.x + 1) / 2 * view.width, (1 - projected.y) / 2 * view.height])
            };
        });
        copy.camera = { position: round(planFrame(view.camera.position)), target: round(planFrame(view.controls.target)) };
        return copy;
    }
    window.furnishShare3d = Object.freeze({ summary: summary });

    function hasWebGl() {
        try {
            var canvas = document.createElement('canvas');
            return !!(window.WebGLRenderingContext && (canvas.getContext('webgl') || canvas.getContext('experimental-webgl')));
        } catch (e) {
            return false;
        }
    }

    function start() {
        var section = document.getElementById('view3d');
        var data = document.getElementById('plan-scene');
        if (!section || !data) { state.reason = 'no 3D section on this page'; return; }
        if (!window.THREE || !THREE.GLTFLoader || !THREE.OrbitControls) { state.reason = 'three.js did not load'; return; }
        if (!hasWebGl()) { state.reason = 'this browser has no WebGL'; return; }
        var plan;
        try {
            plan = JSON.parse(data.textContent);
        } catch (e) {
            state.reason = 'the scene data does not read';
            return;
        }
        if (!plan.Pieces || plan.Pieces.length === 0) { state.reason = 'the plan places no furniture'; return; }
        state.webgl = true;
        section.hidden = false;
        build(section, plan);
    }

    function build(section, plan) {
        var stage = document.getElementById('stage');
        var canvas = document.getElementById('scene3d');
        var tag = document.getElementById('piece-tag');
        var note = document.getElementById('stage-note');
        var width = Math.max(200, stage.clientWidth);
        var height = Math.round(width * 1.1);
        stage.style.height = height + 'px';

        var renderer = new THREE.WebGLRenderer({ canvas: canvas, antialias: true, preserveDrawingBuffer: true });
        renderer.setPixelRatio(window.devicePixelRatio || 1);
        renderer.setSize(width, height);
        renderer.gammaOutput = true;
        renderer.gammaFactor = 2.2;
        renderer.shadowMap.enabled = true;
        renderer.shadowMap.type = THREE.PCFSoftShadowMap;

        var scene = new THREE.Scene();
        scene.background = new THREE.Color(0xF7F5F2);
        scene.add(new THREE.HemisphereLight(0xFFFFFF, 0xB9B2A8, 0.65));

        // Where the pieces stand, with room around them; the floor is the lowest piece's foot.
        var bounds = new THREE.Box3();
        var floorY = Infinity;
        var pieces = plan.Pieces.map(function (entry) {
            var model = plan.Models[entry.Model] || { Name: entry.Model, Size: [0.5, 0.5, 0.5] };
            var p = entry.Position, r = entry.Rotation;
            var group = new THREE.Group();
            group.position.set(-p[0], p[1], p[2]);
            var d = Math.PI / 180;
            group.rotation.set(r[0] * d, -r[1] * d, -r[2] * d, 'YXZ');
            scene.add(group);
            var reach = Math.max(model.Size[0], model.Size[2]) / 2;
            bounds.expandByPoint(new THREE.Vector3(-p[0] - reach, p[1], p[2] - reach));
            bounds.expandByPoint(new THREE.Vector3(-p[0] + reach, p[1] + model.Size[1], p[2] + reach));
            floorY = Math.min(floorY, p[1]);
            var piece = { name: model.Name, model: entry.Model, rotation: r.slice(), size: model.Size, group: group, loaded: false };
            group.userData.piece = piece;
            return piece;
        });
        var center = bounds.getCenter(new THREE.Vector3());
        var extent = bounds.getSize(new THREE.Vector3());
        var span = Math.max(extent.x, extent.z, 1);

        var floorSize = Math.ceil(span + 8);
        var floor = new THREE.Mesh(new THREE.PlaneBufferGeometry(floorSize, floorSize),
            new THREE.MeshStandardMaterial({ color: 0xD9D3CB, roughness: 1, metalness: 0 }));
        floor.rotation.x = -Math.PI / 2;
        floor.position.set(Math.round(center.x), floorY, Math.round(center.z));
        floor.receiveShadow = true;
        scene.add(floor);
        var grid = new THREE.GridHelper(floorSize, floorSize, 0xC4BCB1, 0xC4BCB1);
        grid.position.set(floor.position.x, floorY + 0.001, floor.position.z);
        scene.add(grid);

        var sun = new THREE.DirectionalLight(0xFFFFFF, 0.55);
        sun.position.set(center.x + span, floorY + 2 * span + 3, center.z - span);
        sun.target.position.copy(center);
        sun.castShadow = true;
        sun.shadow.mapSize.set(1024, 1024);
        var reachShadow = span / 2 + 2;
        sun.shadow.camera.left = -reachShadow;
        sun.shadow.camera.right = reachShadow;
        sun.shadow.camera.top = reachShadow;
        sun.shadow.camera.bottom = -reachShadow;
        sun.shadow.camera.far = 4 * span + 20;
        scene.add(sun);
        scene.add(sun.target);

        // From where the customer stood (the app's camera looks along +Z), raised and stepped back.
        var camera = new THREE.PerspectiveCamera(50, width / height, 0.05, 200);
        var target = new THREE.Vector3(center.x, floorY + Math.min(extent.y, 1.2) * 0.4, center.z);
        // Far enough that the whole layout fits the view's width (the narrower side on a phone).
        var halfWidth = Math.tan(25 * Math.PI / 180) * Math.min(1, width / height);
        var distance = Math.max(2, (span / 2 + 0.9) / halfWidth);
        camera.position.set(target.x, target.y + distance * 0.6, target.z - distance * 0.8);
        camera.lookAt(target);
        scene.fog = new THREE.Fog(0xF7F5F2, distance * 1.1, distance * 2.4);  // the floor's edge fades out

        var controls = new THREE.OrbitControls(camera, canvas);
        controls.target.copy(target);
        controls.enablePan = false;
        controls.minDistance = 0.5;
        controls.maxDistance = distance * 3;
        controls.maxPolarAngle = Math.PI / 2 - 0.05;  // not below the floor
        controls.update();

        view = { scene: scene, camera: camera, controls: controls, pieces: pieces, width: width, height: height };
        var shown = null;  // the piece whose name the tag shows

        function placeTag() {
            if (!shown) return;
            var box = new THREE.Box3().setFromObject(shown.group);
            var top = box.getCenter(new THREE.Vector3());
            top.y = box.max.y;
            var at = top.project(camera);
            var half = tag.offsetWidth / 2;  // kept inside the view
            tag.style.left = Math.min(Math.max((at.x + 1) / 2 * width, half), width - half) + 'px';
            tag.style.top = ((1 - at.y) / 2 * height) + 'px';
            tag.hidden = at.z > 1;
        }
        function render() {
            renderer.render(scene, camera);
            placeTag();
        }
        controls.addEventListener('change', render);

        // A phone turned on its side: the view follows the page's width.
        window.addEventListener('resize', function () {
            var now = Math.max(200, stage.clientWidth);
            if (now === width) return;
            width = view.width = now;
            height = view.height = Math.round(now * 1.1);
            stage.style.height = height + 'px';
            renderer.setSize(width, height);
            camera.aspect = width / height;
            camera.updateProjectionMatrix();
            render();
        });

        // A tap (press and release without moving) names the piece under it; elsewhere it hides
        // the name.
        var pressed = null;
        var raycaster = new THREE.Raycaster();
        canvas.addEventListener('pointerdown', function (event) { pressed = { x: event.clientX, y: event.clientY }; });
        canvas.addEventListener('pointerup', function (event) {
            if (!pressed || Math.abs(event.clientX - pressed.x) > 6 || Math.abs(event.clientY - pressed.y) > 6) return;
            pressed = null;
            var rect = canvas.getBoundingClientRect();
            var ndc = new THREE.Vector2((event.clientX - rect.left) / rect.width * 2 - 1,
                -((event.clientY - rect.top) / rect.height) * 2 + 1);
            raycaster.setFromCamera(ndc, camera);
            var hits = raycaster.intersectObjects(pieces.map(function (piece) { return piece.group; }), true);
            shown = null;
            for (var i = 0; i < hits.length && !shown; ++i)
                for (var node = hits[i].object; node && !shown; node = node.parent)
                    if (node.userData.piece) shown = node.userData.piece;
            state.selected = shown ? shown.name : null;
            tag.textContent = shown ? shown.name : '';
            tag.hidden = !shown;
            render();
        });

        // One download per model; each copy gets its own clone. A model that does not load is
        // drawn as a box of its catalogue size, so the layout stays readable.
        var byModel = {};
        pieces.forEach(function (piece) { (byModel[piece.model] = byModel[piece.model] || []).push(piece); });
        var codes = Object.keys(byModel);
        var waiting = codes.length;
        var failed = 0;
        function settle() {
            if (--waiting > 0) return;
            note.hidden = failed === 0;
            note.textContent = failed ? '部分模型未能载入，以方框示意尺寸' : '';
            state.ready = true;
            render();
        }
        function dress(object) {
            object.traverse(function (node) {
                if (node.isMesh) { node.castShadow = true; node.receiveShadow = true; }
            });
            return object;
        }
        var loader = new THREE.GLTFLoader();
        codes.forEach(function (code) {
            loader.load(plan.ModelBase + encodeURIComponent(code) + '.glb', function (gltf) {
                byModel[code].forEach(function (piece, i) {
                    piece.group.add(dress(i === 0 ? gltf.scene : gltf.scene.clone()));
                    piece.loaded = true;
                });
                settle();
            }, undefined, function () {
                ++failed;
                byModel[code].forEach(function (piece) {
                    var s = piece.size;
                    var box = new THREE.Mesh(new THREE.BoxBufferGeometry(s[0], s[1], s[2]),
                        new THREE.MeshStandardMaterial({ color: 0xD9622B, transparent: true, opacity: 0.35 }));
                    box.position.y = s[1] / 2;
                    piece.group.add(box);
                });
                settle();
            });
        });
        render();
    }

    if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
    else start();
})();
