// Drives headless Chromium (the one on PATH, through playwright-core) over a share page at a
// phone's 390×844: reads the scene its 3D view built, taps every piece, orbits by a drag, zooms by
// the wheel, and opens the page again without WebGL. Prints one JSON object with what it saw and
// writes screenshots to OUT_DIR.
// Usage: node drive.js URL SERVER_KEY_SHA256 OUT_DIR [--scene-only]
// With --scene-only it only loads the page and prints { scene, note } (no screenshots).
// Exits 77 (skipped) where playwright-core or chromium is missing.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');

function chromiumOnPath() {
    for (const dir of (process.env.PATH || '').split(path.delimiter)) {
        const file = path.join(dir, 'chromium');
        try {
            fs.accessSync(file, fs.constants.X_OK);
            return file;
        } catch (e) { /* next */ }
    }
    return null;
}

let chromium;
try {
    ({ chromium } = require('playwright-core'));
} catch (e) {
    console.log('playwright-core is not installed (scripts/install-node-tools installs it)');
    process.exit(77);
}
const executablePath = chromiumOnPath();
if (!executablePath) {
    console.log('chromium is not on PATH (Debian package chromium)');
    process.exit(77);
}

const [url, serverKey, outDir, mode] = process.argv.slice(2);
if (!url || !serverKey || !outDir) {
    console.error('usage: node drive.js URL SERVER_KEY_SHA256 OUT_DIR');
    process.exit(2);
}
fs.mkdirSync(outDir, { recursive: true });

async function open(extraArgs) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'furnish-share3d-'));
    const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync',
        '--enable-unsafe-swiftshader', '--ignore-certificate-errors-spki-list=' + serverKey, ...extraArgs];
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    const context = await chromium.launchPersistentContext(profile, {
        executablePath, headless: true, args, viewport: { width: 390, height: 844 }, deviceScaleFactor: 2,
        hasTouch: true
    });
    const page = context.pages()[0] || await context.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(String(error)));
    const close = async () => {
        await context.close();
        fs.rmSync(profile, { recursive: true, force: true });
    };
    return { page, errors, close };
}

const summary = (page) => page.evaluate(() => window.furnishShare3d.summary());

async function loaded(page) {
    await page.goto(url, { waitUntil: 'load' });
    await page.waitForFunction(() => window.furnishShare3d && window.furnishShare3d.summary().ready,
        null, { timeout: 60000 });
}

async function sceneOnly(result) {
    const { page, errors, close } = await open([]);
    try {
        await loaded(page);
        result.scene = await summary(page);
        result.note = (await page.isVisible('#stage-note')) ? await page.textContent('#stage-note') : null;
    } finally {
        result.errors = errors;
        await close();
    }
}

async function withWebGl(result) {
    const { page, errors, close } = await open([]);
    try {
        await loaded(page);
        const canvas = await page.$('#scene3d');
        await canvas.scrollIntoViewIfNeeded();
        await page.evaluate(() => document.getElementById('view3d').scrollIntoView());
        const scene = await summary(page);
        result.scene = scene;
        result.viewShown = await page.isVisible('#view3d');
        result.pictureShown = await page.isVisible('#plan-picture');
        await page.screenshot({ path: path.join(outDir, 'share-3d.png'), fullPage: true });

        // A tap on each piece's centre names it.
        const box = await canvas.boundingBox();
        result.taps = [];
        for (const piece of scene.pieces) {
            await page.mouse.click(box.x + piece.screen[0], box.y + piece.screen[1]);
            const after = await summary(page);
            result.taps.push({ piece: piece.name, selected: after.selected, tag: await page.textContent('#piece-tag'),
                tagShown: await page.isVisible('#piece-tag') });
        }

        // By touch: a tap on the floor's far corner hides the name, a tap on a piece shows it.
        await page.touchscreen.tap(box.x + 4, box.y + 4);
        result.touchOnNothing = { selected: (await summary(page)).selected, tagShown: await page.isVisible('#piece-tag') };
        const first = scene.pieces[0];
        await page.touchscreen.tap(box.x + first.screen[0], box.y + first.screen[1]);
        result.touchOnPiece = { piece: first.name, selected: (await summary(page)).selected,
            tagShown: await page.isVisible('#piece-tag') };

        // Orbit: a drag across the view.
        const cx = box.x + box.width / 2, cy = box.y + box.height / 2;
        result.cameraBefore = scene.camera;
        await page.mouse.move(cx, cy);
        await page.mouse.down();
        await page.mouse.move(cx + 140, cy + 30, { steps: 12 });
        await page.mouse.up();
        result.cameraAfterDrag = (await summary(page)).camera;
        await page.screenshot({ path: path.join(outDir, 'share-3d-orbit.png') });

        // A pinch: two fingers moving apart zoom in.
        const cdp = await page.context().newCDPSession(page);
        const fingers = (spread) => [{ x: cx - spread, y: cy }, { x: cx + spread, y: cy }];
        await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: fingers(30) });
        for (let spread = 40; spread <= 120; spread += 10)
            await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: fingers(spread) });
        await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
        result.cameraAfterPinch = (await summary(page)).camera;

        // Zoom: five turns of the wheel towards the scene.
        for (let turn = 0; turn < 5; ++turn) {
            await page.mouse.wheel(0, -100);
            await page.waitForTimeout(50);
        }
        result.cameraAfterWheel = (await summary(page)).camera;

        // Turned to landscape, the view takes the wider page.
        await page.setViewportSize({ width: 844, height: 390 });
        await page.waitForTimeout(200);
        result.viewWidthLandscape = await page.$eval('#scene3d', (canvas) => canvas.clientWidth);
    } finally {
        result.errors = errors;
        await close();
    }
}

async function withoutWebGl(result) {
    const { page, errors, close } = await open(['--disable-webgl', '--disable-3d-apis']);
    try {
        await page.goto(url, { waitUntil: 'load' });
        result.scene = await summary(page);
        result.viewShown = await page.isVisible('#view3d');
        result.pictureShown = await page.isVisible('#plan-picture');
        result.pictureLoaded = await page.evaluate(() => {
            const picture = document.getElementById('plan-picture');
            return !!picture && picture.complete && picture.naturalWidth > 0;
        });
        result.listItems = await page.$$eval('#furniture-list li', (items) => items.map((item) => item.textContent));
        await page.screenshot({ path: path.join(outDir, 'share-no-webgl.png'), fullPage: true });
    } finally {
        result.errors = errors;
        await close();
    }
}

(async () => {
    if (mode === '--scene-only') {
        const result = {};
        await sceneOnly(result);
        console.log(JSON.stringify(result));
        return;
    }
    const result = { webgl: {}, fallback: {} };
    await withWebGl(result.webgl);
    await withoutWebGl(result.fallback);
    console.log(JSON.stringify(result));
})().catch((error) => {
    console.error(error && error.stack || String(error));
    process.exit(1);
});
