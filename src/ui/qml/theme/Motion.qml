pragma Singleton
import QtQuick

// The entrance spring: a mass of 1 on a spring of stiffness 500 with damping 25, let go 1 unit from
// its place at rest. It is under-damped, so it overshoots a little before it settles.
QtObject {
    readonly property real springDistance: 10
    readonly property real stiffness: 500
    readonly property real damping: 25
    readonly property real mass: 1

    readonly property real decay: damping / (2 * mass)
    readonly property real frequency: Math.sqrt(stiffness / mass - decay * decay)

    // Displacement at `t` seconds, in units of the starting distance.
    function springPosition(t) {
        return Math.exp(-decay * t) * (Math.cos(frequency * t) + decay / frequency * Math.sin(frequency * t))
    }

    // Velocity at `t` seconds, in starting distances per second.
    function springVelocity(t) {
        return -Math.exp(-decay * t) * (stiffness / mass) / frequency * Math.sin(frequency * t)
    }

    // The first time from which the block stays within 0.5 px of its place and moves slower than
    // 10 px/s: the bounds of both decay with the envelope, so once both hold at a step they hold after.
    readonly property real springSettleSeconds: {
        const envelopeX = Math.sqrt(1 + (decay / frequency) * (decay / frequency))
        const envelopeV = (stiffness / mass) / frequency
        const tx = Math.log(springDistance * envelopeX / 0.5) / decay
        const tv = Math.log(springDistance * envelopeV / 10) / decay
        return Math.max(tx, tv)
    }
}
