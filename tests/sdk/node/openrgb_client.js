// An outside lighting program: the "openrgb-sdk" client from the npm registry drives the devices
// served on 127.0.0.1:PORT. It lists the devices, sets per-LED colours on the keyboard and an
// effect on the mouse, reads the controllers back and prints what it saw as one JSON line.
// Usage: node openrgb_client.js PORT [DEVICES]  (waits for DEVICES controllers, 4 by default;
// NODE_PATH names the folder holding node_modules)
"use strict";
const { Client } = require("openrgb-sdk");

const port = Number(process.argv[2]);
const kKeyboard = 5, kMouse = 6, kMouseMat = 7, kHeadset = 8;

async function connect() {
    // The program may still be starting: try for a while.
    for (let attempt = 0; attempt < 100; ++attempt) {
        const client = new Client("t47 outside client test", port, "127.0.0.1");
        try {
            await client.connect(2000);
            return client;
        } catch (error) {
            await new Promise((resolve) => setTimeout(resolve, 200));
        }
    }
    throw new Error("no server on port " + port);
}

async function main() {
    const client = await connect();
    // The program lists a device once discovery has connected it: wait for the desk's four.
    const wanted = Number(process.argv[3] || 4);
    for (let attempt = 0; attempt < 150 && (await client.getControllerCount()) < wanted; ++attempt)
        await new Promise((resolve) => setTimeout(resolve, 200));
    const devices = await client.getAllControllerData();
    const keyboard = devices.find((d) => d.type === kKeyboard);
    const mouse = devices.find((d) => d.type === kMouse);
    if (!keyboard || !mouse)
        throw new Error("no keyboard or mouse among " + devices.map((d) => d.type));

    // Direct colours: Esc red, F1 green, every other key a blue that counts up.
    const esc = keyboard.leds.findIndex((led) => led.name === "Key: Esc");
    const f1 = keyboard.leds.findIndex((led) => led.name === "Key: F1");
    const colours = keyboard.leds.map((led, i) => ({ red: 0, green: 0, blue: i % 256 }));
    colours[esc] = { red: 200, green: 10, blue: 20 };
    colours[f1] = { red: 0, green: 255, blue: 0 };
    client.setCustomMode(keyboard.deviceId);
    client.updateLeds(keyboard.deviceId, colours);

    // An effect on the mouse, with a speed and brightness of its own.
    await client.updateMode(mouse.deviceId, { name: "Breathing", speed: 3, brightness: 2 });

    // Asked after the changes, on the same connection: the server has handled them by now.
    const keyboardAfter = await client.getControllerData(keyboard.deviceId);
    const mouseAfter = await client.getControllerData(mouse.deviceId);
    const profiles = await client.getProfileList();
    console.log(JSON.stringify({
        protocol: client.protocolVersion,
        types: devices.map((d) => d.type).sort(),
        names: devices.map((d) => d.name),
        keyboardLeds: keyboard.leds.length,
        keyboardMatrix: keyboard.zones[0].matrix ? [keyboard.zones[0].matrix.height, keyboard.zones[0].matrix.width] : null,
        keyboardMode: keyboardAfter.modes[keyboardAfter.activeMode].name,
        keyboardEsc: keyboardAfter.colors[esc],
        mouseMode: mouseAfter.modes[mouseAfter.activeMode].name,
        mouseSpeed: mouseAfter.modes[mouseAfter.activeMode].speed,
        profiles: profiles.length,
    }));
    client.disconnect();
}

main().then(() => process.exit(0), (error) => {
    console.error("openrgb_client: " + (error && error.stack ? error.stack : error));
    process.exit(1);
});
